#pragma once
// The process-wide status of the current conversion job, written by the job
// worker and its converter and read by getConvertStatus on the service thread.
#include <atomic>
#include <string>

struct ConvertStatusSnapshot {
  int jobStatus = -1;
  int errorCode = 0;
  std::string errorMsg;
  int progress = 0;
};

class ConvertStatus {
 public:
  // Resets the record for an accepted job: errorCode 301, jobStatus 0,
  // progress 0. errorCode is stored before jobStatus, so a reader that sees
  // the new jobStatus also sees the new code.
  void Accept();
  void SetJobStatus(int jobStatus) { jobStatus_.store(jobStatus, std::memory_order_release); }
  void SetErrorCode(int code) { errorCode_.store(code, std::memory_order_release); }
  void SetProgress(int progress) { progress_.store(progress, std::memory_order_release); }
  int JobStatus() const { return jobStatus_.load(std::memory_order_acquire); }
  int Progress() const { return progress_.load(std::memory_order_acquire); }
  // Reads jobStatus first: everything the worker published before it is seen.
  ConvertStatusSnapshot Copy() const;

 private:
  std::atomic<int> jobStatus_{-1};
  std::atomic<int> errorCode_{0};
  std::atomic<int> progress_{0};
  // Never filled in this system; reported as "errorMsg".
  const std::string errorMsg_;
};

ConvertStatus& g_ConvertStatus();

// Set once the front end is gone: no job starts any more.
extern std::atomic<bool> g_bCancel;
