#include "platform/FileVersion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "posix/UniqueFd.h"

// The record is an ELF note: name "Texavo", type 1, descriptor four 16-bit
// parts (a, b, c, d) in the file's byte order. It is found through the section
// headers, or through the PT_NOTE segments when the sections were stripped.
// Every offset and size comes from the file itself, so each is checked against
// the file's size before use.

namespace platform {
namespace {

constexpr uint32_t kNoteType = 1;
constexpr char kNoteName[] = "Texavo";
constexpr uint32_t kShtNote = 7;
constexpr uint32_t kPtNote = 4;
constexpr uint64_t kMaxNotesSize = 1u << 20;

class ElfReader {
 public:
  explicit ElfReader(int fd) : fd_(fd) {
    struct stat st {};
    size_ = fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }

  bool ReadAt(uint64_t offset, void* out, uint64_t n) const {
    if (offset > size_ || n > size_ - offset) return false;
    char* p = static_cast<char*>(out);
    while (n > 0) {
      ssize_t got = pread(fd_, p, n, static_cast<off_t>(offset));
      if (got <= 0) return false;
      p += got;
      offset += static_cast<uint64_t>(got);
      n -= static_cast<uint64_t>(got);
    }
    return true;
  }

  bool Header() {
    unsigned char ident[16];
    if (!ReadAt(0, ident, sizeof ident) || std::memcmp(ident,
                                                       "\x7f"
                                                       "ELF",
                                                       4) != 0)
      return false;
    if (ident[4] != 1 && ident[4] != 2) return false;
    if (ident[5] != 1 && ident[5] != 2) return false;
    is64_ = ident[4] == 2;
    bigEndian_ = ident[5] == 2;
    return true;
  }

  bool is64() const { return is64_; }

  // Unsigned integer of width bytes at offset, in the file's byte order.
  bool Uint(uint64_t offset, int width, uint64_t* value) const {
    unsigned char b[8];
    if (!ReadAt(offset, b, static_cast<uint64_t>(width))) return false;
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) {
      int index = bigEndian_ ? i : width - 1 - i;
      v = (v << 8) | b[index];
    }
    *value = v;
    return true;
  }

  uint64_t Decode(const unsigned char* b, int width) const {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | b[bigEndian_ ? i : width - 1 - i];
    return v;
  }

 private:
  int fd_;
  uint64_t size_ = 0;
  bool is64_ = false;
  bool bigEndian_ = false;
};

uint64_t AlignUp(uint64_t v, uint64_t align) { return (v + align - 1) / align * align; }

// Looks through one block of notes for the record.
bool ParseNotes(const ElfReader& elf, uint64_t offset, uint64_t size, uint64_t align,
                std::string* version) {
  if (size == 0 || size > kMaxNotesSize) return false;
  std::vector<unsigned char> buf(size);
  if (!elf.ReadAt(offset, buf.data(), size)) return false;
  align = align == 8 ? 8 : 4;
  uint64_t pos = 0;
  while (pos + 12 <= size) {
    uint64_t namesz = elf.Decode(&buf[pos], 4);
    uint64_t descsz = elf.Decode(&buf[pos + 4], 4);
    uint64_t type = elf.Decode(&buf[pos + 8], 4);
    uint64_t name = pos + 12;
    uint64_t desc = AlignUp(name + namesz, align);
    uint64_t next = AlignUp(desc + descsz, align);
    if (desc > size || descsz > size - desc) return false;
    if (type == kNoteType && namesz == sizeof kNoteName && descsz == 8 &&
        std::memcmp(&buf[name], kNoteName, sizeof kNoteName) == 0) {
      std::string out;
      for (int i = 0; i < 4; ++i) {
        if (i) out += '.';
        out += std::to_string(elf.Decode(&buf[desc + 2 * static_cast<uint64_t>(i)], 2));
      }
      *version = out;
      return true;
    }
    pos = next;
  }
  return false;
}

// Walks a table of section or program headers and parses each note block.
// Field offsets differ between 32- and 64-bit files.
bool ScanTable(const ElfReader& elf, bool sections, std::string* version) {
  const bool w = elf.is64();
  const int addr = w ? 8 : 4;
  uint64_t tableOff = 0, entSize = 0, count = 0;
  if (sections) {
    if (!elf.Uint(w ? 0x28 : 0x20, addr, &tableOff) || !elf.Uint(w ? 0x3A : 0x2E, 2, &entSize) ||
        !elf.Uint(w ? 0x3C : 0x30, 2, &count))
      return false;
    // More than 0xff00 sections: the real count sits in section 0's size.
    if (count == 0 && tableOff != 0 && !elf.Uint(tableOff + (w ? 0x20 : 0x14), addr, &count))
      return false;
  } else {
    if (!elf.Uint(w ? 0x20 : 0x1C, addr, &tableOff) || !elf.Uint(w ? 0x36 : 0x2A, 2, &entSize) ||
        !elf.Uint(w ? 0x38 : 0x2C, 2, &count))
      return false;
  }
  if (tableOff == 0 || entSize == 0) return false;
  for (uint64_t i = 0; i < count && i < 65536; ++i) {
    uint64_t entry = tableOff + i * entSize;
    uint64_t type = 0, off = 0, size = 0, align = 0;
    if (!elf.Uint(entry + (sections ? 4 : 0), 4, &type)) return false;
    if (type != (sections ? kShtNote : kPtNote)) continue;
    bool ok = sections ? elf.Uint(entry + (w ? 0x18 : 0x10), addr, &off) &&
                             elf.Uint(entry + (w ? 0x20 : 0x14), addr, &size) &&
                             elf.Uint(entry + (w ? 0x30 : 0x20), addr, &align)
                       : elf.Uint(entry + (w ? 0x08 : 0x04), addr, &off) &&
                             elf.Uint(entry + (w ? 0x20 : 0x10), addr, &size) &&
                             elf.Uint(entry + (w ? 0x30 : 0x1C), addr, &align);
    if (ok && ParseNotes(elf, off, size, align, version)) return true;
  }
  return false;
}

}  // namespace

std::string GetFileVersion(const std::string& path) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return {};
  ElfReader elf(fd.get());
  if (!elf.Header()) return {};
  std::string version;
  if (ScanTable(elf, /*sections=*/true, &version) || ScanTable(elf, /*sections=*/false, &version))
    return version;
  return {};
}

}  // namespace platform
