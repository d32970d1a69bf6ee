#pragma once
// Writes server package archives (layout in package/QzipFormat.h).
#include <string>
#include <vector>

namespace texavo::qzip {

struct Entry {
  std::string name;     // relative, "/" separators; a folder ends in "/"
  std::string content;  // empty for a folder
};

// Lists folder's contents as entries, names relative to folder: each folder
// (as "name/") before its entries, names sorted. Files are read whole; other
// kinds (sockets, devices) are refused.
bool CollectFolder(const std::string& folder, std::vector<Entry>* entries, std::string* error);

// Writes the archive to path (through a temporary file beside it, renamed at
// the end). preset is the LZMA preset 0..9. Names are written as given.
bool WriteArchive(const std::vector<Entry>& entries, const std::string& path, int preset,
                  std::string* error);

}  // namespace texavo::qzip
