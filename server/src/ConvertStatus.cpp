/*
 * Defines the process-wide status record, built on first use, and the cancel flag. Accept resets
 * the record for a new job, and Copy takes a snapshot whose acquire loads pair with the writers'
 * release stores.
 */
#include "ConvertStatus.h"

#include "protocol/Contract.h"

std::atomic<bool> g_bCancel{false};

ConvertStatus& g_ConvertStatus() {
  static ConvertStatus status;
  return status;
}

void ConvertStatus::Accept() {
  errorCode_.store(protocol::kErrorJobAccepted, std::memory_order_release);
  progress_.store(0, std::memory_order_release);
  jobStatus_.store(protocol::kJobAccepted, std::memory_order_release);
}

ConvertStatusSnapshot ConvertStatus::Copy() const {
  ConvertStatusSnapshot s;
  s.jobStatus = jobStatus_.load(std::memory_order_acquire);
  s.errorCode = errorCode_.load(std::memory_order_acquire);
  s.progress = progress_.load(std::memory_order_acquire);
  s.errorMsg = errorMsg_;
  return s;
}
