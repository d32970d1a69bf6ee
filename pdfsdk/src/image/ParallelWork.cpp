/*
 * Runs a fixed number of items on a pool of threads that take indexes from a shared atomic
 * counter. Meanwhile the calling thread waits on a condition variable and runs the progress and
 * cancellation handlers between wake-ups. Shared holds the counter and the stop flag, and under
 * its mutex it holds the count of done items, the count of running workers and the first failing
 * status. RunImageItems wraps this for an ImageJob and raises the workers' warnings.
 */
#include "image/ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "image/ImageJobs.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Status.h"

namespace PdfSdk::detail {
namespace {

// done counts only items that succeeded. running drops by one as each worker leaves its loop, and
// reaching zero ends the wait in RunParallel.
struct Shared {
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable changed;
  int done = 0;
  int running = 0;
  int status = 0;
};

void WorkerLoop(const ParallelJob& job, Shared& shared) {
  int status = 0;
  try {
    std::unique_ptr<ItemWorker> worker = job.makeWorker();
    // A worker stops after its current item when that item failed, or when another worker or the
    // caller set stop.
    while (status == 0 && !shared.stop.load()) {
      const int index = shared.next.fetch_add(1);
      if (index >= job.count) break;
      status = worker->Run(index);
      if (status == 0) {
        std::lock_guard lock(shared.mutex);
        ++shared.done;
        shared.changed.notify_one();
      }
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("RunParallel: ") + e.what());
    status = StatusCode::Failed;
  } catch (...) {
    status = StatusCode::Failed;
  }
  std::lock_guard lock(shared.mutex);
  if (status != 0) {
    // The first nonzero status stored wins; later failures only keep stop set.
    if (shared.status == 0) shared.status = status;
    shared.stop.store(true);
  }
  --shared.running;
  shared.changed.notify_one();
}

}  // namespace

ParallelOutcome RunParallel(const ParallelJob& job) {
  ParallelOutcome outcome;
  if (job.count <= 0) return outcome;
  const int threads =
      std::max(1, std::min<int>(job.count, static_cast<int>(std::thread::hardware_concurrency())));
  Shared shared;
  shared.running = threads;
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (int i = 0; i < threads; ++i) pool.emplace_back(WorkerLoop, std::cref(job), std::ref(shared));

  // Counts are reported in order up to the last one, also when the workers
  // all finish while a handler runs or before this thread first waits.
  int reported = 0;
  bool handlerFailed = false;
  std::unique_lock lock(shared.mutex);
  for (;;) {
    shared.changed.wait(
        lock, [&] { return shared.running == 0 || (!handlerFailed && shared.done != reported); });
    if (handlerFailed || shared.done == reported) break;  // every worker has ended
    const int done = reported = shared.done;
    lock.unlock();
    // The host's handlers run here; the workers must be joined whatever
    // they throw.
    try {
      if (job.onProgress) job.onProgress(done);
      if (job.cancelled && job.cancelled()) {
        outcome.cancelled = true;
        shared.stop.store(true);
      }
    } catch (...) {
      WriteLog("RunParallel: the progress handler failed");
      handlerFailed = true;
      shared.stop.store(true);
    }
    lock.lock();
    // A handler failure counts as Failed unless an item failed first; cancellation alone leaves
    // the status at 0.
    if (handlerFailed && shared.status == 0) shared.status = StatusCode::Failed;
  }
  outcome.status = shared.status;
  lock.unlock();
  for (auto& t : pool) t.join();
  return outcome;
}

ParallelOutcome RunImageItems(const ImageJob& job, int count,
                              std::function<std::unique_ptr<ItemWorker>()> makeWorker,
                              WarningQueue& warnings) {
  // The first event reports 0 of count before any thread starts.
  job.progress(0, count);
  ParallelJob parallel;
  parallel.count = count;
  parallel.makeWorker = std::move(makeWorker);
  auto raiseWarnings = [&] {
    for (const std::string& message : warnings.Take()) job.warning(message);
  };
  parallel.onProgress = [&](int done) {
    raiseWarnings();
    job.progress(done, count);
  };
  parallel.cancelled = job.cancelled;
  const ParallelOutcome outcome = RunParallel(parallel);
  raiseWarnings();
  return outcome;
}

}  // namespace PdfSdk::detail
