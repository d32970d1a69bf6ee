#pragma once
// A converter as a host derives it: records its progress events and the
// thread they arrived on, and can cancel itself at a chosen event.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pdfsdk/Converter.h"
#include "pdfsdk/Log.h"

namespace testsupport {

template <class Base>
class Recording : public Base {
 public:
  std::vector<PdfSdk::ProgressEventArgs> events;
  std::vector<std::thread::id> threads;
  std::vector<std::string> warnings;
  int cancelAtEvent = -1;  // cancel from inside the n-th event (0-based)

  const PdfSdk::ConversionResult& Result() const { return this->GetResults().at(0); }
  int Status() const { return Result().Status(); }

 protected:
  void OnProgress(const PdfSdk::ProgressEventArgs& args) override {
    events.push_back(args);
    threads.push_back(std::this_thread::get_id());
    if (static_cast<int>(events.size()) - 1 == cancelAtEvent) this->Cancel();
  }
  void OnWarning(const PdfSdk::WarningEventArgs& args) override {
    warnings.push_back(args.Message);
    threads.push_back(std::this_thread::get_id());
  }
};

// Collects the SDK's log lines for the duration of a test.
class LogCapture {
 public:
  LogCapture() {
    PdfSdk::SetLogSink([this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogCapture() { PdfSdk::SetLogSink(nullptr); }
  bool Contains(const std::string& text) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace testsupport
