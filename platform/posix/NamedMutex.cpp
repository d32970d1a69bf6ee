#include "platform/NamedMutex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/KnownFolders.h"
#include "posix/UniqueFd.h"

// On disk: R/<name>.holders/<pid> per holder, each kept under an exclusive flock
// by its holder for as long as it holds the mutex; R/<name>.guard serialises
// creation. Checkers probe with a shared try-lock so that two checkers never
// mistake each other's probe for a holder.

namespace platform {
namespace {

struct Paths {
  std::string holders;
  std::string guard;
};

bool PathsFor(const std::string& name, Paths* out) {
  std::string root = RuntimeFolder();
  if (root.empty()) return false;
  std::string base = root + "/" + SafeName(name);
  out->holders = base + ".holders";
  out->guard = base + ".guard";
  return true;
}

// Probes every file in the holders folder. Returns whether one is held; with
// removeStale, unlocked files are deleted.
bool ScanHolders(const std::string& holders, bool removeStale) {
  DIR* dir = opendir(holders.c_str());
  if (!dir) return false;
  bool held = false;
  while (dirent* entry = readdir(dir)) {
    std::string file = entry->d_name;
    if (file == "." || file == "..") continue;
    std::string path = holders + "/" + file;
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd) continue;
    if (flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) held = true;
      continue;
    }
    if (removeStale) unlink(path.c_str());
  }
  closedir(dir);
  return held;
}

// Creates and locks this holder's file: "<pid>", or "<pid>-<n>" when this process
// already holds the mutex through another object.
UniqueFd CreateHolderFile(const std::string& holders, std::string* path) {
  std::string pid = std::to_string(getpid());
  for (int n = 0; n < 1000; ++n) {
    *path = holders + "/" + pid + (n == 0 ? "" : "-" + std::to_string(n));
    UniqueFd fd(open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
      if (errno == EEXIST) continue;
      return {};
    }
    if (flock(fd.get(), LOCK_EX) != 0) {
      unlink(path->c_str());
      return {};
    }
    return fd;
  }
  return {};
}

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::Create(const std::string& name, bool* alreadyExisted) {
  if (alreadyExisted) *alreadyExisted = false;
  Paths paths;
  if (!PathsFor(name, &paths)) return nullptr;
  if (mkdir(paths.holders.c_str(), 0700) != 0 && errno != EEXIST) return nullptr;

  UniqueFd guard(open(paths.guard.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!guard) return nullptr;
  while (flock(guard.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return nullptr;
  }
  bool existed = ScanHolders(paths.holders, /*removeStale=*/true);
  std::string path;
  UniqueFd fd = CreateHolderFile(paths.holders, &path);
  if (!fd) return nullptr;
  if (alreadyExisted) *alreadyExisted = existed;
  return std::unique_ptr<NamedMutex>(new NamedMutex(fd.release(), path));
}

bool NamedMutex::Exists(const std::string& name) {
  Paths paths;
  if (!PathsFor(name, &paths)) return false;
  return ScanHolders(paths.holders, /*removeStale=*/false);
}

NamedMutex::NamedMutex(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

NamedMutex::~NamedMutex() {
  // Unlink while still locked so no creator ever sees this file unlocked.
  unlink(path_.c_str());
  close(fd_);
}

}  // namespace platform
