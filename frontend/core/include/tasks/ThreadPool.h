#pragma once
// A first-in first-out queue of callables served by its own worker threads.
// The task engine keeps two, each with one thread, so the tasks of one kind run
// strictly one after another in the order they were committed.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <queue>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

namespace texavo {

class ThreadPool {
 public:
  static constexpr std::size_t kMaxThreads = 1;

  explicit ThreadPool(std::size_t size = 1);
  // Stops the pool: a running callable is finished, queued ones are dropped.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Queues f(args...). Throws std::logic_error once the pool is stopped.
  template <class F, class... Args>
  auto commit(F&& f, Args&&... args) -> std::future<std::invoke_result_t<F, Args...>> {
    if (!running_) throw std::logic_error("commit on ThreadPool is stopped.");
    using Result = std::invoke_result_t<F, Args...>;
    auto task = std::make_shared<std::packaged_task<Result()>>(
        std::bind(std::forward<F>(f), std::forward<Args>(args)...));
    std::future<Result> future = task->get_future();
    {
      std::lock_guard<std::mutex> lock(lock_);
      queue_.emplace([task] { (*task)(); });
    }
    if (idle_ < 1) AddThreads(1);
    wake_.notify_one();
    return future;
  }

  // Clears running, wakes and joins every thread. Must not run on a pool thread.
  void Stop();

  std::size_t ThreadCount();
  int IdleCount() const { return idle_; }

 private:
  void AddThreads(std::size_t n);
  void WorkerLoop();

  std::vector<std::thread> threads_;
  std::queue<std::function<void()>> queue_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::atomic<bool> running_{true};
  std::atomic<int> idle_{0};
};

}  // namespace texavo
