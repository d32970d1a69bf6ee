#pragma once
// Reader of the server package archive (layout in package/QzipFormat.h).
#include <cstdint>
#include <string>
#include <vector>

namespace texavo {

// One entry of the archive's index; name with "/" separators.
struct QzipEntry {
  std::string name;
  uint32_t size = 0;
};

class CQX_Qzip {
 public:
  static constexpr int kOk = 1;
  static constexpr int kBadSignature = -1;
  static constexpr int kBadChecksum = -2;
  static constexpr int kCannotOpen = -3;  // or memory exhausted
  static constexpr int kCannotUnpack = -4;

  // Unpacks src into the folder dist (created beforehand by the caller).
  // Returns one of the codes above. The archive is checked whole before
  // anything is written; the content is decompressed in memory.
  //
  // Entries whose name is absolute, starts with a drive letter or has a ".."
  // component are skipped and logged; their bytes are passed over. A folder
  // is created one level at a time, so an archive lists every folder before
  // the entries inside it; an entry whose folder or file cannot be created is
  // skipped. Each file is written under a temporary name beside it and
  // renamed into place, so an unpack cut short never leaves a truncated file
  // under its real name. A file whose bytes cannot be written (disk full)
  // fails the whole unpack with kCannotUnpack.
  //
  // The format carries no file modes; see QzipEntryMode.
  int Unzip(const std::string& src, const std::string& dist);

  // Reads only the header and the index of src (no checksum, no content):
  // what a complete unpack holds. kOk, kBadSignature, kCannotOpen, or
  // kCannotUnpack for an index that cannot be read.
  static int ReadIndex(const std::string& src, std::vector<QzipEntry>* entries);
};

// Mode of an unpacked file, from its entry name ("\\" read as "/"): 0755 for
// the server executable (file name "LumraOrrenPDF"), shared libraries (names
// ending in ".so" or ".so.<digits>[.<digits>...]") and everything under
// "plugins/sd/"; 0644 otherwise. Folders are made 0755.
unsigned QzipEntryMode(const std::string& name);

// False for names that would leave the destination folder: empty, absolute,
// starting with a drive letter ("C:") or holding a ".." component.
bool QzipEntryNameIsSafe(const std::string& name);

}  // namespace texavo
