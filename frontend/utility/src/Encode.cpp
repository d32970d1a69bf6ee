/*
 * Encodes and decodes Base64 by hand in 24-bit groups. Computes file digests through OpenSSL's EVP
 * interface, streaming the file in 64 KiB blocks. Both digests go through FileDigest and differ
 * only in the EVP_MD passed in.
 */
#include "utility/Encode.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <memory>

namespace QC_ENCODE {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The character's index in the alphabet, or -1 for any other character, which decode_base64 then
// skips.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

struct FileCloser {
  // unique_ptr calls this only for a non-null FILE, so a failed fopen is never closed.
  void operator()(FILE* f) const { std::fclose(f); }
};
struct DigestFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The digest of the file's bytes as lowercase hexadecimal text; "" when the
// file cannot be read.
std::string FileDigest(const std::string& path, const EVP_MD* kind) {
  // The "e" flag is a glibc extension that opens the file close-on-exec.
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
  std::unique_ptr<EVP_MD_CTX, DigestFree> ctx(EVP_MD_CTX_new());
  if (!file || !ctx || EVP_DigestInit_ex(ctx.get(), kind, nullptr) != 1) return {};
  std::array<unsigned char, 65536> buffer;
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
    if (EVP_DigestUpdate(ctx.get(), buffer.data(), n) != 1) return {};
  }
  // A read error ends the loop just like end of file; ferror tells the two apart, so a partly read
  // file gives "".
  if (std::ferror(file.get())) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first: the byte 0x3c gives "3c".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace

std::string encode_base64(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Each three bytes become four characters, so "Man" gives "TWFu".
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 |
                       static_cast<uint8_t>(bytes[i + 1]) << 8 | static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    // One leftover byte gives two characters and "=="; two leftover bytes give three characters
    // and "=".
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string decode_base64(const std::string& text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  uint32_t acc = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    const int s = SextetOf(c);
    if (s < 0) continue;
    // Example "TWE=": T and W make 12 bits and yield 'M' with 4 bits left. E brings that to 10
    // bits and yields 'a'. "=" then stops, with 2 bits unused. Older bits shift out of acc, and
    // the mask keeps only the byte that is due.
    acc = (acc << 6) | static_cast<uint32_t>(s);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::string encode_file_md5(const std::string& path) { return FileDigest(path, EVP_md5()); }

std::string encode_file_sha256(const std::string& path) { return FileDigest(path, EVP_sha256()); }

}  // namespace QC_ENCODE
