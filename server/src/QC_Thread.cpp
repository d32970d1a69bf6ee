/*
 * Runs a subclass's Run body on its own std::thread between the OnStart and OnExit hooks. A
 * mutex-guarded stop flag and finished flag share one condition variable. Start clears both flags
 * and joins an ended earlier thread before launching. Stop signals, calls OnStop and joins without
 * limit, while StopWait waits a bounded time for finished_ and detaches otherwise. The body polls
 * WaitStopEvent, which consumes the signal.
 */
#include "QC_Thread.h"

#include <chrono>

CQC_Thread::~CQC_Thread() { Stop(); }

int CQC_Thread::Start() {
  if (running_) return 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopSignalled_ = false;
    finished_ = false;
  }
  // Assigning a new std::thread over a joinable one calls std::terminate, so a finished earlier
  // run must be joined first.
  if (thread_.joinable()) thread_.join();  // an earlier run that has ended
  running_ = 1;
  thread_ = std::thread(&CQC_Thread::ThreadProc, this);
  threadId_ = thread_.get_id();
  return 1;
}

int CQC_Thread::Stop() {
  SignalStop();
  running_ = 0;
  OnStop();
  if (thread_.joinable()) thread_.join();
  return 1;
}

void CQC_Thread::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int CQC_Thread::StopWait(int milliseconds) {
  running_ = 0;
  SignalStop();
  OnStop();
  bool ended;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    ended = changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return finished_; });
  }
  if (ended) {
    if (thread_.joinable()) thread_.join();
    return 0;
  }
  Terminate();
  terminated_ = true;
  return 1;
}

void CQC_Thread::Terminate() {
  if (thread_.joinable()) thread_.detach();
}

bool CQC_Thread::WaitStopEvent(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                         [this] { return stopSignalled_; })) {
    return false;
  }
  // Auto-reset: a later wait sees a stop only if SignalStop is called again.
  stopSignalled_ = false;
  return true;
}

void CQC_Thread::SignalStop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopSignalled_ = true;
  changed_.notify_all();
}

void CQC_Thread::ThreadProc() {
  OnStart();
  Run();
  OnExit();
  // finished_ is set only after OnExit, so a 0 from StopWait means both hooks have run.
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}
