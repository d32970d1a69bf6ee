#pragma once
// The server's thread base: a body (Run) on its own thread, a stop event the
// body polls, and a bounded stop. Suspending another thread and thread
// priorities have no portable POSIX form and nothing here needs them.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CQC_Thread {
 public:
  CQC_Thread() = default;
  virtual ~CQC_Thread();
  CQC_Thread(const CQC_Thread&) = delete;
  CQC_Thread& operator=(const CQC_Thread&) = delete;

  // 0 when already running; otherwise starts the thread and returns 1.
  virtual int Start();
  // Asks the body to stop and waits for it without limit; returns 1.
  virtual int Stop();
  virtual int IsRunning() const { return running_.load(); }
  virtual void Sleep(int milliseconds);
  // Asks the body to stop and waits at most `milliseconds`. 0 when it ended;
  // otherwise the thread is given up (Terminate) and 1 is returned.
  virtual int StopWait(int milliseconds);
  virtual std::thread::id GetThreadId() const { return threadId_; }
  virtual void ClearRunning() { running_ = 0; }
  virtual void SetRunning(int running) { running_ = running; }
  bool Terminated() const { return terminated_; }

 protected:
  virtual void OnStop() {}
  // A thread cannot be killed safely on POSIX: Terminate detaches it, and the
  // caller must end the process soon after (the server does, right away).
  virtual void Terminate();
  virtual void OnStart() { running_ = 1; }
  virtual void OnExit() { running_ = 0; }
  virtual int Run() { return 0; }

  // Waits up to `milliseconds` for the stop event; true (and the event reset)
  // when it was signalled.
  bool WaitStopEvent(int milliseconds);

 private:
  void SignalStop();
  void ThreadProc();

  std::thread thread_;
  std::thread::id threadId_;
  std::atomic<int> running_{0};
  bool terminated_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopSignalled_ = false;  // auto-reset stop event
  bool finished_ = false;       // the thread procedure has returned
};
