// Items spread over worker threads: the counts the calling thread reports.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "image/ParallelWork.h"
#include "pdfsdk/Status.h"

namespace {

using PdfSdk::detail::ItemWorker;
using PdfSdk::detail::ParallelJob;
using PdfSdk::detail::ParallelOutcome;
using PdfSdk::detail::RunParallel;

class CountingWorker : public ItemWorker {
 public:
  explicit CountingWorker(std::atomic<int>& ran) : ran_(ran) {}
  int Run(int) override {
    ++ran_;
    return 0;
  }

 private:
  std::atomic<int>& ran_;
};

struct Reports {
  std::vector<int> reported;
  ParallelOutcome outcome;
};

// firstReport runs inside the first progress handler.
Reports RunCounting(int count, const std::function<void(std::atomic<int>& ran)>& firstReport) {
  std::atomic<int> ran{0};
  Reports run;
  ParallelJob job;
  job.count = count;
  job.makeWorker = [&] { return std::make_unique<CountingWorker>(ran); };
  job.onProgress = [&](int done) {
    if (run.reported.empty() && firstReport) firstReport(ran);
    run.reported.push_back(done);
  };
  run.outcome = RunParallel(job);
  return run;
}

void ExpectRisingToTotal(const std::vector<int>& reported, int total) {
  ASSERT_FALSE(reported.empty());
  for (std::size_t i = 1; i < reported.size(); ++i) EXPECT_LT(reported[i - 1], reported[i]);
  EXPECT_EQ(reported.back(), total);
}

// The workers may end while the first handler still runs, or before the
// calling thread waits at all; the total is reported all the same.
TEST(ParallelWork, ProgressRisesAndEndsAtTheTotal) {
  const Reports slowHandler = RunCounting(3, [](std::atomic<int>& ran) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ran < 3 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the workers end meanwhile
  });
  EXPECT_EQ(slowHandler.outcome.status, 0);
  ExpectRisingToTotal(slowHandler.reported, 3);

  for (int round = 0; round < 200; ++round) {
    const Reports instant = RunCounting(3, nullptr);
    ExpectRisingToTotal(instant.reported, 3);
    if (HasFailure()) break;
  }
}

// A handler that throws fails the run and stops the workers; the call still
// returns.
TEST(ParallelWork, AThrowingHandlerFailsTheRun) {
  std::atomic<int> calls{0};
  ParallelJob job;
  job.count = 50;
  std::atomic<int> ran{0};
  job.makeWorker = [&] { return std::make_unique<CountingWorker>(ran); };
  job.onProgress = [&](int) {
    ++calls;
    throw std::runtime_error("host failed");
  };
  const ParallelOutcome outcome = RunParallel(job);
  EXPECT_EQ(outcome.status, PdfSdk::StatusCode::Failed);
  EXPECT_EQ(calls, 1);
}

// Cancelling stops the workers after their current item.
TEST(ParallelWork, CancelStopsTheWorkers) {
  constexpr int kCount = 1000;
  std::atomic<int> ran{0};
  std::atomic<bool> cancelAsked{false};
  // Items after the first two wait for the cancel, so the run cannot finish
  // before it arrives.
  class WaitingWorker : public ItemWorker {
   public:
    WaitingWorker(std::atomic<int>& ran, std::atomic<bool>& cancelAsked)
        : ran_(ran), cancelAsked_(cancelAsked) {}
    int Run(int index) override {
      while (index >= 2 && !cancelAsked_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++ran_;
      return 0;
    }

   private:
    std::atomic<int>& ran_;
    std::atomic<bool>& cancelAsked_;
  };
  ParallelJob job;
  job.count = kCount;
  job.makeWorker = [&] { return std::make_unique<WaitingWorker>(ran, cancelAsked); };
  job.cancelled = [&] { return cancelAsked = true; };
  const ParallelOutcome outcome = RunParallel(job);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_LT(ran, kCount);
}

}  // namespace
