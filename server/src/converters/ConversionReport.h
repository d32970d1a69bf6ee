#pragma once
// What a converter sees of the job it runs: it reports progress and its
// result, and asks whether the job is to stop. The job worker implements it
// over the job's status; a test can record it.
#include <string>

class IConversionReport {
 public:
  virtual ~IConversionReport() = default;

  // The job's progress so far, 0-100.
  virtual int Progress() const = 0;
  virtual void SetProgress(int progress) = 0;
  // True when a command asks the running conversion to cancel (consumes it).
  virtual bool CancelRequested() = 0;
  // The item's result code, which is also the job's error code.
  virtual void SetResult(const std::string& itemId, int code) = 0;
};
