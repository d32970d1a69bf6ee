/*
 * Implements the user-wide exclusive lock as a non-blocking exclusive flock on a lock file in the
 * runtime folder. Each acquire opens its own descriptor through OpenLockFile, so two objects in
 * one process conflict as well. On success the descriptor passes to the object, and the
 * destructor's close releases the lock.
 */
#include "platform/ExclusiveLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/KnownFolders.h"
#include "posix/UniqueFd.h"

namespace platform {
namespace {

UniqueFd OpenLockFile(const std::string& name) {
  const std::string root = RuntimeFolder();
  if (root.empty()) return UniqueFd();
  const std::string path = root + "/" + SafeName(name) + ".lock";
  return UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

}  // namespace

std::unique_ptr<ExclusiveLock> ExclusiveLock::TryAcquire(const std::string& name) {
  UniqueFd fd = OpenLockFile(name);
  if (!fd) return nullptr;
  // An interrupted call is retried; a lock held elsewhere (EWOULDBLOCK) or any other failure gives
  // null.
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return nullptr;
  }
  return std::unique_ptr<ExclusiveLock>(new ExclusiveLock(fd.release()));
}

std::unique_ptr<ExclusiveLock> ExclusiveLock::Acquire(const std::string& name,
                                                      const std::function<bool()>& giveUp,
                                                      int pollMs) {
  UniqueFd fd = OpenLockFile(name);
  if (!fd) return nullptr;
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      return std::unique_ptr<ExclusiveLock>(new ExclusiveLock(fd.release()));
    }
    // giveUp is asked only after a failed try, so a free lock is taken without calling it.
    if (errno != EWOULDBLOCK && errno != EINTR) return nullptr;
    if (giveUp && giveUp()) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
}

ExclusiveLock::~ExclusiveLock() { ::close(fd_); }

}  // namespace platform
