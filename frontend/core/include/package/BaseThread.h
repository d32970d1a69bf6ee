#pragma once
// A restartable worker thread with a virtual body. Start() runs Run() on a new
// detached thread unless a run is active; Stop() asks the body to finish and
// wakes WaitStopped(). A derived class whose Run() uses its own members calls
// Join() in its destructor, because the base destructor runs too late for that.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace texavo {

class BaseThread {
 public:
  BaseThread() = default;
  virtual ~BaseThread();
  BaseThread(const BaseThread&) = delete;
  BaseThread& operator=(const BaseThread&) = delete;

  // Does nothing while running and not stopped. A run that was stopped but
  // has not ended yet is waited for first, so one body runs at a time.
  void Start();
  // Sets stopped and wakes the body's waits. Does not wait for the body.
  void Stop();
  // Stop() and wait until the body has returned.
  void Join();

  bool IsRunning() const { return running_ && !stopped_; }
  bool IsStopped() const { return stopped_; }
  std::thread::id ThreadId() const;

 protected:
  virtual void Run() {}
  // Waits up to timeout or until Stop(); true when stopped.
  bool WaitStopped(std::chrono::milliseconds timeout);

 private:
  void Body();

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> running_{false};
  bool bodyActive_ = false;  // under mutex_: a body thread exists
  std::thread::id threadId_;
  std::thread thread_;  // detached once started
};

}  // namespace texavo
