#include "pdfsdk/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "pdfsdk/Path.h"
#include "pdfsdk/Status.h"

namespace PdfSdk {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// "name (n).ext" for a file name with or without extension.
std::string NumberedPath(const std::string& path, int n) {
  const std::string name = Path::GetFileName(path);
  const auto dot = name.find_last_of('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = stem.size() == name.size() ? "" : name.substr(dot);
  const std::string numbered = stem + " (" + std::to_string(n) + ")" + ext;
  return path.substr(0, path.size() - name.size()) + numbered;
}

// Keeps the temporary name short enough for the file system even when the
// final name is at its limit: a too-long final name must fail at the rename
// with its own error, not earlier with a confusing one.
std::string TempName(const std::string& finalPath, unsigned serial) {
  std::string name = Path::GetFileName(finalPath).substr(0, 120);
  const std::string folder =
      finalPath.substr(0, finalPath.size() - Path::GetFileName(finalPath).size());
  return folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(serial) +
         ".part";
}

std::atomic<unsigned> g_serial{0};

}  // namespace

std::string ChooseOutputPath(const std::string& path, int overwriteMode) {
  if (overwriteMode == 1 || !Exists(path)) return path;
  for (int n = 2;; ++n) {
    std::string candidate = NumberedPath(path, n);
    if (!Exists(candidate)) return candidate;
  }
}

OutputFile::OutputFile(std::string finalPath) : finalPath_(std::move(finalPath)) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempPath_ = TempName(finalPath_, g_serial.fetch_add(1));
    fd = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    status_ = StatusCode::FromErrno(errno);
    tempPath_.clear();
    return;
  }
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    status_ = StatusCode::FromErrno(errno);
    ::close(fd);
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    return;
  }
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 18);
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!committed_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
}

int OutputFile::Close() {
  if (status_ != 0 || file_ == nullptr) return status_;
  // A failed earlier write leaves its errno (usually ENOSPC) behind.
  int error = 0;
  if (std::ferror(file_) != 0) {
    error = errno != 0 ? errno : EIO;
  } else if (std::fflush(file_) != 0) {
    error = errno;
  }
  if (std::fclose(file_) != 0 && error == 0) error = errno;
  file_ = nullptr;
  if (error != 0) status_ = StatusCode::FromErrno(error);
  return status_;
}

int OutputFile::Commit() {
  if (status_ != 0 || committed_) return status_;
  if (Close() != 0) return status_;
  if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
    status_ = StatusCode::FromErrno(errno);
    return status_;
  }
  committed_ = true;
  return status_;
}

}  // namespace PdfSdk
