/*
 * Path helpers over std::filesystem. They report failure through return values or a shorter list,
 * never through exceptions.
 */
#include <algorithm>
#include <filesystem>

#include "platform/KnownFolders.h"
#include "utility/Helpers.h"

namespace fs = std::filesystem;

namespace texavo {

bool CreateDirectoryTree(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  // Another thread or process may have created part of the tree meanwhile;
  // what counts is that the folder is there now.
  return fs::is_directory(path, ec);
}

std::string FileNameOfPath(const std::string& path) {
  // Both kinds of separator count: "a\\b/c.txt" gives "c.txt".
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string ExecutableDirectory() { return platform::ExecutableFolder(); }

void ListFilesRecursive(const std::string& folder, std::vector<std::string>* list) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  // A folder that cannot be opened, or a read error part way, ends that folder's listing with
  // whatever was read so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  // A trailing slash is not doubled: "d/" and "d" both give "d/x".
  const std::string prefix = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
  for (const fs::directory_entry& entry : entries) {
    const std::string path = prefix + entry.path().filename().string();
    // is_directory follows links; the is_symlink test is what keeps a link to a folder from being
    // entered.
    if (entry.is_directory(ec) && !entry.is_symlink(ec))
      ListFilesRecursive(path, list);
    else
      list->push_back(path);
  }
}

}  // namespace texavo
