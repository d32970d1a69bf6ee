/*
 * Answers file and folder questions through std::filesystem and POSIX mkdir. Every error becomes a
 * false or -1 result, never an exception.
 */
#include "utility/CheckPath.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/KnownFolders.h"

namespace fs = std::filesystem;

namespace QC_CHECKPATH {

bool QC_FileExist(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool QC_DirectoryExist(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

int QC_GetFileSize(const std::string& path, uint64_t* size) {
  uintmax_t n = 0;
  bool ok = false;
  if (QC_FileExist(path)) {
    std::error_code ec;
    n = fs::file_size(path, ec);
    ok = !ec;
  }
  if (size != nullptr) *size = ok ? n : 0;
  return ok ? 0 : -1;
}

bool QC_DeleteFile(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link to a folder is removed as a link, while a real
  // folder is refused.
  if (fs::is_directory(fs::symlink_status(path, ec))) return false;
  return fs::remove(path, ec) && !ec;
}

bool QC_CreateDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  // An existing plain file at path also sets EEXIST; the folder check turns that case into false.
  return errno == EEXIST && QC_DirectoryExist(path);
}

bool QC_DeleteDirectory(const std::string& path) {
  std::error_code ec;
  // Errors are ignored here and the result comes from checking afterwards, so a plain file at path
  // is removed too.
  fs::remove_all(path, ec);
  return !fs::exists(fs::symlink_status(path, ec));
}

std::string GetWorkPath() { return platform::ExecutableFolder(); }

}  // namespace QC_CHECKPATH
