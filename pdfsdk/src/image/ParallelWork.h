#pragma once
// Runs independent items (pages, images) on every core. Each worker thread
// builds its own state (its own MuPDF context and document); the calling
// thread only waits and reports, so progress events stay on the thread that
// called Convert.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace PdfSdk::detail {

struct ImageJob;

class ItemWorker {
 public:
  virtual ~ItemWorker() = default;
  // Processes item index; returns a status code (0 to go on).
  virtual int Run(int index) = 0;
};

struct ParallelJob {
  int count = 0;
  // Called once on each worker thread.
  std::function<std::unique_ptr<ItemWorker>()> makeWorker;
  // Called on the calling thread whenever more items are done.
  std::function<void(int done)> onProgress;
  // Polled on the calling thread; true stops the workers after their current
  // item.
  std::function<bool()> cancelled;
};

struct ParallelOutcome {
  int status = 0;  // the first failing item's status, 0 when all succeeded
  bool cancelled = false;
};

ParallelOutcome RunParallel(const ParallelJob& job);

// Warnings raised on worker threads, handed to the calling thread, which
// raises the warning events.
class WarningQueue {
 public:
  void Add(std::string message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> taken;
    taken.swap(messages_);
    return taken;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

// Runs count items for job: its progress events count them, the workers'
// warnings are raised between progress events and once more at the end, and
// its cancelled stops them.
ParallelOutcome RunImageItems(const ImageJob& job, int count,
                              std::function<std::unique_ptr<ItemWorker>()> makeWorker,
                              WarningQueue& warnings);

}  // namespace PdfSdk::detail
