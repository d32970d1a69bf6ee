/*
 * Tracks the working copies this process makes and deletes those left behind by front ends that
 * have ended. Each process keeps a list file in the runtime folder, named with kListPrefix and its
 * pid, with one "device inode path" line per copy. OwnList rewrites this file on every Add and
 * Remove and holds an exclusive flock on it until the process exits. RemoveLeftovers opens the
 * other lists, and for each one whose lock it can take, deletes the copies that are still the same
 * file and then removes the list.
 */
#include "tasks/WorkingCopies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "config/Log.h"
#include "platform/KnownFolders.h"

namespace texavo::WorkingCopies {
namespace {

constexpr char kListPrefix[] = "working-copies.";

// Device and inode are stored so that a path later reused by another file is not deleted.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
};

bool IdentityOf(const std::string& path, Identity* identity) {
  struct stat st {};
  // lstat does not follow symlinks, so only a regular file at the path itself is recorded or
  // deleted.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity->device = st.st_dev;
  identity->inode = st.st_ino;
  return true;
}

// Also removes the containing folder when its name starts with kPrivateFolderPrefix; rmdir only
// succeeds once that folder is empty.
void DeleteCopy(const std::string& path) {
  ::unlink(path.c_str());
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  const std::string folder = path.substr(0, slash);
  // If the folder holds no slash, rfind gives npos and adding 1 wraps to 0, so the whole folder
  // string is compared.
  const size_t nameStart = folder.rfind('/') + 1;
  if (folder.compare(nameStart, sizeof kPrivateFolderPrefix - 1, kPrivateFolderPrefix) == 0) {
    ::rmdir(folder.c_str());
  }
}

// The path goes last on each line, so paths with spaces survive the getline read in RemoveListed.
std::string Serialize(const std::map<std::string, Identity>& copies) {
  std::ostringstream text;
  for (const auto& [path, identity] : copies) {
    text << identity.device << ' ' << identity.inode << ' ' << path << '\n';
  }
  return text.str();
}

// This process's list: made on the first copy, locked until the process ends.
class OwnList {
 public:
  static OwnList& Instance() {
    // Never destroyed: the pools may still remove copies during exit.
    static auto* list = new OwnList;
    return *list;
  }

  // Paths that are missing or not regular files are never listed.
  void Add(const std::string& path) {
    Identity identity;
    if (!IdentityOf(path, &identity)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    copies_[path] = identity;
    // The whole list is rewritten each time, so the file always mirrors copies_.
    Store();
  }

  void Remove(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    copies_.erase(path);
    Store();
  }

 private:
  // Made under a name the sweep does not look at, locked, then renamed into
  // place: a sweep never finds the list of a live process unlocked.
  void Open() {
    const std::string root = platform::RuntimeFolder();
    if (root.empty()) return;
    const std::string pid = std::to_string(::getpid());
    const std::string making = root + "/making-" + kListPrefix + pid;
    const int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // If the lock or the rename fails, fd_ stays -1 and the next Store tries Open again.
    if (::flock(fd, LOCK_EX) != 0 ||
        ::rename(making.c_str(), (root + "/" + kListPrefix + pid).c_str()) != 0) {
      ::close(fd);
      ::unlink(making.c_str());
      return;
    }
    fd_ = fd;
  }

  void Store() {
    // The list file is only created by the first Store, not when the process starts.
    if (fd_ < 0) Open();
    if (fd_ < 0) return;
    const std::string text = Serialize(copies_);
    if (::ftruncate(fd_, 0) != 0 ||
        ::pwrite(fd_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
      TEXAVO_LOG(kLogError, "ui", "WorkingCopies", "cannot write the list of working copies");
    }
  }

  std::mutex mutex_;
  std::map<std::string, Identity> copies_;
  // Kept open for the process's lifetime, since closing it would release the flock.
  int fd_ = -1;
};

// Deletes what one ended front end's list names.
void RemoveListed(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    Identity listed;
    std::string path;
    // Malformed lines are skipped; std::ws drops the space in front of the path.
    if (!(fields >> listed.device >> listed.inode) || !std::getline(fields >> std::ws, path)) {
      continue;
    }
    Identity now;
    // A path that has gone or now names a different file is left alone.
    if (!IdentityOf(path, &now) || now.device != listed.device || now.inode != listed.inode) {
      continue;
    }
    DeleteCopy(path);
    TEXAVO_LOG(kLogInfo, "ui", "WorkingCopies", "removed the working copy %s of an ended front end",
               path.c_str());
  }
}

}  // namespace

void Add(const std::string& path) { OwnList::Instance().Add(path); }

void Remove(const std::string& path) {
  DeleteCopy(path);
  OwnList::Instance().Remove(path);
}

void RemoveLeftovers() {
  const std::string root = platform::RuntimeFolder();
  DIR* dir = root.empty() ? nullptr : ::opendir(root.c_str());
  if (!dir) return;
  // This process's own list is skipped.
  const std::string own = kListPrefix + std::to_string(::getpid());
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, sizeof kListPrefix - 1, kListPrefix) != 0 || name == own) continue;
    const std::string path = root + "/" + name;
    // O_NOFOLLOW keeps a symlink with a list's name from being opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // Locked: its front end still runs.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The lock was free, so no live process holds this list.
      RemoveListed(fd);
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace texavo::WorkingCopies
