/*
 * Runs a derived class's Run on a detached thread, tracked by flags under one mutex: bodyActive_
 * while the body lives, and stopped_ both as the request to end and as the sign that it has ended.
 * Join and the destructor block until the body has ended.
 */
#include "package/BaseThread.h"

namespace texavo {

BaseThread::~BaseThread() { Join(); }

void BaseThread::Start() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (running_ && !stopped_) return;
  // A restart waits until the previous body has left, so two bodies never run on one object.
  cv_.wait(lock, [this] { return !bodyActive_; });
  stopped_ = false;
  running_ = true;
  bodyActive_ = true;
  thread_ = std::thread([this] { Body(); });
  threadId_ = thread_.get_id();
  thread_.detach();
}

void BaseThread::Body() {
  Run();
  running_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  bodyActive_ = false;
  cv_.notify_all();
}

void BaseThread::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  cv_.notify_all();
}

void BaseThread::Join() {
  std::unique_lock<std::mutex> lock(mutex_);
  stopped_ = true;
  cv_.notify_all();
  cv_.wait(lock, [this] { return !bodyActive_; });
}

std::thread::id BaseThread::ThreadId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return threadId_;
}

bool BaseThread::WaitStopped(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return cv_.wait_for(lock, timeout, [this] { return stopped_.load(); });
}

}  // namespace texavo
