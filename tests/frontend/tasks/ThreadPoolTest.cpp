/*
 * Checks the pool with one worker. Callables run one at a time in commit order, and each future
 * yields its result. Stop lets the running callable finish, drops what is still queued, and makes
 * any later commit throw.
 */
#include "tasks/ThreadPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace texavo {
namespace {

TEST(ThreadPoolTest, RunsCallablesOneAtATimeInCommitOrder) {
  ThreadPool pool(1);
  std::mutex mutex;
  std::vector<int> order;
  int active = 0;
  int maxActive = 0;
  std::vector<std::future<int>> futures;
  for (int i = 0; i < 10; ++i) {
    futures.push_back(pool.commit(
        [&](int n) {
          {
            std::lock_guard<std::mutex> lock(mutex);
            // maxActive holds the most callables seen running at once, which a single worker must
            // keep at 1.
            maxActive = std::max(maxActive, ++active);
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          std::lock_guard<std::mutex> lock(mutex);
          --active;
          order.push_back(n);
          return n * n;
        },
        i));
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(futures[i].get(), i * i);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(maxActive, 1);
  EXPECT_EQ(pool.ThreadCount(), 1u);
}

TEST(ThreadPoolTest, StopFinishesTheRunningCallableDropsQueuedOnesAndRefusesMore) {
  ThreadPool pool(1);
  std::promise<void> started;
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> queuedRan{false};
  pool.commit([&] {
    started.set_value();
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished = true;
  });
  std::future<void> queued = pool.commit([&] { queuedRan = true; });
  started.get_future().wait();
  // Stop runs on its own thread because it waits for the running callable, which returns only
  // after release is set.
  std::thread stopper([&] { pool.Stop(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release = true;
  stopper.join();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(queuedRan);
  // The dropped callable's promise is destroyed unset, so its future reports a broken promise.
  EXPECT_THROW(queued.get(), std::future_error);  // broken promise

  try {
    pool.commit([] {});
    FAIL() << "commit on a stopped pool must throw";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "commit on ThreadPool is stopped.");
  }
}

}  // namespace
}  // namespace texavo
