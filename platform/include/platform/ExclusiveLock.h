#pragma once
// A lock that one holder at a time may have, across every process of the user:
// an exclusive flock on "<runtime folder>/<name>.lock". Two objects of the same
// process exclude each other too. Released when the object is destroyed or the
// process ends (also by SIGKILL).
#include <functional>
#include <memory>
#include <string>

namespace platform {

class ExclusiveLock {
 public:
  // Takes the lock when it is free; null when another holder has it or the
  // lock file cannot be made.
  static std::unique_ptr<ExclusiveLock> TryAcquire(const std::string& name);
  // Waits for the lock, trying every pollMs milliseconds, until it is taken
  // or giveUp() answers true (null then, also when the file cannot be made).
  static std::unique_ptr<ExclusiveLock> Acquire(const std::string& name,
                                                const std::function<bool()>& giveUp,
                                                int pollMs = 50);

  ~ExclusiveLock();
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  explicit ExclusiveLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace platform
