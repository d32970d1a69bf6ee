/*
 * CollectFolder walks a folder depth first into a flat list of entries, each folder just before
 * its children and names sorted, reading every file whole. WriteArchive joins all file contents
 * into one buffer and compresses it as a single .lzma stream. After the stream it appends an
 * index: the entry count, then for each entry its name length, name and content size. The sizes
 * follow the same order as the joined contents, so an entry's bytes start at the sum of the sizes
 * before it. A header with the signature, a checksum over stream and index, and the stream's
 * length goes first, and the file is written under a ".part" name and renamed at the end.
 */
#include "QzipWriter.h"

#include <lzma.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "package/QzipFormat.h"

namespace texavo::qzip {
namespace fs = std::filesystem;

namespace {

// Properties take 1 byte and the dictionary size 4, so the 64-bit size field spans bytes 5 to 12;
// Compress overwrites exactly those bytes.
constexpr size_t kAloneHeaderSize = 13;  // properties, dictionary size, 64-bit size

bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

// Fails only when the file cannot be opened or the stream goes bad; an empty file gives empty
// content.
bool ReadWholeFile(const fs::path& path, std::string* content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Entries are appended, not replaced. is_directory and is_regular_file follow symbolic links, so a
// link counts as what it points to and a dangling one is refused.
bool CollectInto(const fs::path& root, const fs::path& folder, std::vector<Entry>* entries,
                 std::string* error) {
  std::error_code ec;
  std::vector<fs::directory_entry> children;
  // The error_code form of increment stops the loop at the first listing error instead of
  // throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    children.push_back(*it);
  }
  if (ec) return Fail(error, "cannot list " + folder.string() + ": " + ec.message());
  // Sorting by file name makes the entry order, and with it the archive, the same for the same
  // folder on every run.
  std::sort(children.begin(), children.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& child : children) {
    // For root "pkg" and child "pkg/plugins/sd/a.so" this gives "plugins/sd/a.so", with "/"
    // separators on every platform.
    const std::string name = fs::relative(child.path(), root).generic_string();
    if (child.is_directory()) {
      entries->push_back({name + "/", {}});
      if (!CollectInto(root, child.path(), entries, error)) return false;
    } else if (child.is_regular_file()) {
      Entry entry{name, {}};
      if (!ReadWholeFile(child.path(), &entry.content)) {
        return Fail(error, "cannot read " + child.path().string());
      }
      entries->push_back(std::move(entry));
    } else {
      return Fail(error, "not a file or folder: " + child.path().string());
    }
  }
  return true;
}

// One .lzma stream. The encoder leaves the size field "unknown" and ends with
// an end marker; the size is filled in afterwards because readers decode
// exactly that many bytes.
bool Compress(const std::string& data, int preset, std::string* out, std::string* error) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, static_cast<uint32_t>(preset))) {
    return Fail(error, "bad LZMA preset " + std::to_string(preset));
  }
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&stream, &options) != LZMA_OK) {
    return Fail(error, "cannot start the LZMA encoder");
  }
  // The first guess is 1.5 times the input plus 4096 bytes; the loop below doubles it whenever the
  // encoder fills it.
  out->resize(data.size() + data.size() / 2 + 4096);
  stream.next_out = reinterpret_cast<uint8_t*>(out->data());
  stream.avail_out = out->size();
  stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
  stream.avail_in = data.size();
  lzma_ret ret = LZMA_OK;
  while (ret == LZMA_OK) {
    // resize may move the buffer, so next_out is rebuilt from total_out, the count already
    // written.
    if (stream.avail_out == 0) {
      const size_t used = stream.total_out;
      out->resize(out->size() * 2);
      stream.next_out = reinterpret_cast<uint8_t*>(out->data()) + used;
      stream.avail_out = out->size() - used;
    }
    // LZMA_FINISH on every call makes the encoder flush and end the stream; the loop ends on
    // LZMA_STREAM_END or any error.
    ret = lzma_code(&stream, LZMA_FINISH);
  }
  out->resize(stream.total_out);
  lzma_end(&stream);
  // The size check guarantees that bytes 5 to 12 exist before they are patched below.
  if (ret != LZMA_STREAM_END || out->size() < kAloneHeaderSize) {
    return Fail(error, "LZMA encoding failed (" + std::to_string(ret) + ")");
  }
  uint64_t size = data.size();
  // Little endian: 300 input bytes give 0x2C, 0x01 and six zero bytes.
  for (int i = 0; i < 8; ++i) (*out)[5 + i] = static_cast<char>(size >> (8 * i));
  return true;
}

}  // namespace

bool CollectFolder(const std::string& folder, std::vector<Entry>* entries, std::string* error) {
  if (!fs::is_directory(folder)) return Fail(error, "not a folder: " + folder);
  return CollectInto(fs::path(folder), fs::path(folder), entries, error);
}

bool WriteArchive(const std::vector<Entry>& entries, const std::string& path, int preset,
                  std::string* error) {
  // The entry count is stored in 16 bits.
  if (entries.size() > std::numeric_limits<uint16_t>::max()) {
    return Fail(error, "more than 65535 entries");
  }
  std::string content;
  // Two bytes are reserved for that count ahead of the per-entry records.
  std::string index(2, '\0');
  QzipWriteU16(reinterpret_cast<uint8_t*>(index.data()), static_cast<uint16_t>(entries.size()));
  for (const Entry& entry : entries) {
    // The name length is written as 16 bits, but kQzipMaxNameLength limits it further.
    if (entry.name.size() > kQzipMaxNameLength) {
      return Fail(error, "name longer than 259 bytes: " + entry.name);
    }
    if (entry.content.size() > std::numeric_limits<uint32_t>::max()) {
      return Fail(error, "file larger than 4 GiB: " + entry.name);
    }
    uint8_t field[4];
    QzipWriteU16(field, static_cast<uint16_t>(entry.name.size()));
    index.append(reinterpret_cast<const char*>(field), 2);
    index += entry.name;
    QzipWriteU32(field, static_cast<uint32_t>(entry.content.size()));
    index.append(reinterpret_cast<const char*>(field), 4);
    content += entry.content;
  }
  // Readers use the low 32 bits of the stream's size field.
  if (content.size() > std::numeric_limits<uint32_t>::max()) {
    return Fail(error, "contents larger than 4 GiB");
  }
  std::string compressed;
  if (!Compress(content, preset, &compressed, error)) return false;
  // The header's content-length field is 32 bits wide.
  if (compressed.size() > std::numeric_limits<uint32_t>::max()) {
    return Fail(error, "compressed contents larger than 4 GiB");
  }

  // The checksum covers the compressed stream and the index, not the header itself.
  std::string body = compressed + index;
  uint8_t header[kQzipHeaderSize] = {};
  QzipWriteU32(header + kQzipSignatureOffset, kQzipSignature);
  QzipWriteU32(header + kQzipChecksumOffset,
               QzipChecksum(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  QzipWriteU32(header + kQzipContentLengthOffset, static_cast<uint32_t>(compressed.size()));

  // Writing beside the target and renaming means an existing archive at path is replaced only
  // after the new one is fully written.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    out.close();
    // Checking after close also catches failures that appear only when the last buffered bytes are
    // flushed.
    if (!out) {
      std::remove(temporary.c_str());
      return Fail(error, "cannot write " + temporary);
    }
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    return Fail(error, "cannot rename " + temporary + " to " + path + ": " + ec.message());
  }
  return true;
}

}  // namespace texavo::qzip
