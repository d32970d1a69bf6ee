/*
 * String helpers for file paths that accept both slash kinds as separators, plus a file copy that
 * refuses to overwrite and removes its target when it fails.
 */
#include "pdfsdk/Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace PdfSdk::Path {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

[[noreturn]] void ThrowCopyError(const std::string& what, const std::string& path, int error) {
  throw std::runtime_error("Path::CopyFile: cannot " + what + " " + path + ": " +
                           std::strerror(error));
}

}  // namespace

std::string Combine(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  // A name that starts with a separator is already absolute and replaces the folder.
  if (IsSeparator(name.front())) return name;
  if (IsSeparator(folder.back())) return folder + name;
  return folder + "/" + name;
}

std::string GetFileName(const std::string& path) {
  const auto pos = LastSeparator(path);
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string GetDirectoryName(const std::string& path) {
  const auto pos = LastSeparator(path);
  if (pos == std::string::npos) return {};
  // A separator at position 0 is the root: "/a.pdf" gives "/", while "a.pdf" gives an empty
  // string.
  if (pos == 0) return path.substr(0, 1);
  return path.substr(0, pos);
}

std::string ChangeExtension(const std::string& path, const std::string& ext) {
  const auto sep = LastSeparator(path);
  const auto dot = path.find_last_of('.');
  // A dot before the last separator belongs to a folder, so "v1.2/file" keeps its whole name and
  // gets ext appended, while "a.b.pdf" becomes "a.b" plus ext.
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path + ext;
  return path.substr(0, dot) + ext;
}

void CopyFile(const std::string& from, const std::string& to) {
  Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) ThrowCopyError("open", from, errno);
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) ThrowCopyError("read", from, errno);
  // O_EXCL makes the copy fail when the target already exists. The source's permission bits are
  // reused without the execute bits.
  Fd out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0666)};
  if (out.fd < 0) ThrowCopyError("create", to, errno);
  char buffer[1 << 16];
  while (true) {
    ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    // Interrupted reads and writes are retried rather than treated as errors.
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    int error = n < 0 ? errno : 0;
    for (ssize_t done = 0; error == 0 && done < n;) {
      const ssize_t w = ::write(out.fd, buffer + done, n - done);
      if (w >= 0) {
        done += w;
      } else if (errno != EINTR) {
        error = errno;
      }
    }
    if (error != 0) {
      ::unlink(to.c_str());  // never leave a partial copy behind
      ThrowCopyError("copy to", to, error);
    }
  }
  if (::close(out.fd) != 0) {
    const int error = errno;
    // Cleared first, so the Fd destructor does not close the descriptor a second time.
    out.fd = -1;
    ::unlink(to.c_str());
    ThrowCopyError("write", to, error);
  }
  out.fd = -1;
}

}  // namespace PdfSdk::Path
