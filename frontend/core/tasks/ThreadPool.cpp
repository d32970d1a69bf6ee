/*
 * Keeps worker threads that take callables from one shared queue, guarded by lock_ and signalled
 * through wake_. AddThreads grows the pool up to kMaxThreads while it runs. Stop, which the
 * destructor also calls, ends every worker and throws away any work still queued. idle_ counts the
 * workers that are not running a callable.
 */
#include "tasks/ThreadPool.h"

namespace texavo {

ThreadPool::ThreadPool(std::size_t size) { AddThreads(size); }

ThreadPool::~ThreadPool() { Stop(); }

void ThreadPool::AddThreads(std::size_t n) {
  std::lock_guard<std::mutex> lock(lock_);
  // Once Stop has cleared running_, no threads are added; past kMaxThreads the rest of n is
  // ignored.
  for (; n > 0 && threads_.size() < kMaxThreads && running_; --n) {
    ++idle_;
    threads_.emplace_back([this] { WorkerLoop(); });
  }
}

void ThreadPool::WorkerLoop() {
  while (running_) {
    std::function<void()> work;
    {
      std::unique_lock<std::mutex> lock(lock_);
      wake_.wait(lock, [this] { return !running_ || !queue_.empty(); });
      if (!running_) return;  // queued callables are dropped with the pool
      work = std::move(queue_.front());
      queue_.pop();
    }
    --idle_;
    work();
    ++idle_;
  }
}

void ThreadPool::Stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(lock_);
    running_ = false;
    // Threads are moved out so they are joined without holding lock_, which the workers need in
    // order to wake up and leave.
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (std::thread& thread : threads) {
    if (thread.joinable()) thread.join();
  }
  std::lock_guard<std::mutex> lock(lock_);
  std::queue<std::function<void()>>().swap(queue_);
}

std::size_t ThreadPool::ThreadCount() {
  std::lock_guard<std::mutex> lock(lock_);
  return threads_.size();
}

}  // namespace texavo
