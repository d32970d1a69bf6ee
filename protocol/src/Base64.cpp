/*
 * Encodes bytes as standard Base64 with '=' padding, optionally breaking the text with CRLF after
 * every 76 characters, and decodes such text back. The encoder packs up to three bytes into a
 * 24-bit value and emits four 6-bit indexes into the alphabet. The decoder looks characters up in
 * a reverse table built at compile time, collects sextets in groups of four, and flushes a short
 * group on '=' or at the end of the text.
 */
#include "protocol/Base64.h"

#include <array>

namespace protocol {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kGroupsPerLine = 19;  // 76 characters

constexpr std::array<int, 256> MakeReverse() {
  std::array<int, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kReverse = MakeReverse();

}  // namespace

std::string EncodeBase64(const std::string& bytes, bool lineBreaks) {
  std::string out;
  // Four characters per three bytes, plus two per 76 for CRLF, plus slack: 57 bytes give 19
  // groups, 76 * 78 / 76 + 4 = 82.
  out.reserve((bytes.size() + 2) / 3 * 4 * 78 / 76 + 4);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  int groups = 0;
  for (size_t i = 0; i < n; i += 3) {
    const size_t left = n - i;
    // Missing bytes count as zero, and '=' replaces their sextets: the single byte 0x4D gives v =
    // 0x4D0000, which encodes as "TQ==".
    const unsigned v = (p[i] << 16) | (left > 1 ? p[i + 1] << 8 : 0) | (left > 2 ? p[i + 2] : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out += left > 2 ? kAlphabet[v & 63] : '=';
    // The line break follows the 19th group itself, so a length that is a multiple of 57 bytes
    // ends with CRLF, while a shorter last line gets none.
    if (lineBreaks && ++groups == kGroupsPerLine) {
      out += "\r\n";
      groups = 0;
    }
  }
  return out;
}

std::string DecodeBase64(const std::string& text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  unsigned v = 0;
  int have = 0;  // sextets collected in the current group
  // A group cut short (by '=' or by the end of the text) keeps the whole bytes it holds.
  auto endGroup = [&] {
    // Two sextets hold one whole byte and three hold two; a lone sextet is dropped. "TQ" gives v =
    // 19 * 64 + 16 = 1232, and 1232 >> 4 = 0x4D.
    if (have >= 2) out += static_cast<char>((v >> (have * 6 - 8)) & 0xFF);
    if (have == 3) out += static_cast<char>((v >> 2) & 0xFF);
    v = 0;
    have = 0;
  };
  for (const char c : text) {
    if (c == '=') {
      endGroup();
      continue;
    }
    const int d = kReverse[static_cast<unsigned char>(c)];
    // CR, LF, spaces and any other character outside the alphabet are skipped without ending the
    // group.
    if (d < 0) continue;
    v = (v << 6) | static_cast<unsigned>(d);
    if (++have == 4) {
      out += static_cast<char>((v >> 16) & 0xFF);
      out += static_cast<char>((v >> 8) & 0xFF);
      out += static_cast<char>(v & 0xFF);
      v = 0;
      have = 0;
    }
  }
  endGroup();
  return out;
}

}  // namespace protocol
