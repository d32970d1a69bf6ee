#pragma once
// Conversion jobs: one at a time, each on a worker thread of its own.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConversionRecords.h"

class ConversionManager {
 public:
  // Result of a job whose docType has no converter in this build (outside
  // 0-11, or a kind not built): a plain failure to the front end.
  static constexpr int kNoConvertor = 2;

  static ConversionManager& Instance();
  ConversionManager() = default;
  ~ConversionManager();
  ConversionManager(const ConversionManager&) = delete;
  ConversionManager& operator=(const ConversionManager&) = delete;

  void SetOptions(const ConversionOptions& options);
  ConversionOptions Options() const;

  // True from an accepted StartConvert until its worker has finished.
  bool IsBusy() const { return busy_.load(); }
  // Starts a job on a new worker thread (nothing when g_bCancel is set).
  // Callers check IsBusy() first: one job at a time.
  FileStatusTable StartConvert(const ConversionData& data);
  // Waits for the current worker, if any (tests and orderly ends).
  void WaitForWorker();

  void PostCommands(const std::vector<std::string>& commands);
  // Consumes the command list: true when it held anything.
  bool IsCancelRequested();

  void SetItemResult(const std::string& id, int code);
  FileStatusTable StatusTable() const;

 private:
  static int ConversionWorker(ConversionManager* manager);
  void SetState(int state);

  mutable std::mutex mutex_;  // guards everything below but the thread
  std::shared_ptr<ConversionData> data_;
  FileStatusTable table_;
  std::vector<std::string> commands_;
  ConversionOptions options_;
  std::atomic<bool> busy_{false};
  std::thread worker_;  // touched only by the service thread
};
