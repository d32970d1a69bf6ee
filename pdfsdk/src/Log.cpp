#include "pdfsdk/Log.h"

#include <mutex>
#include <utility>

namespace PdfSdk {
namespace {

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

std::function<void(const std::string&)>& Sink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

}  // namespace

void SetLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(SinkMutex());
  Sink() = std::move(sink);
}

void WriteLog(const std::string& text) {
  // Render threads log concurrently; the sink sees one line at a time.
  std::lock_guard lock(SinkMutex());
  if (Sink()) Sink()(text);
}

}  // namespace PdfSdk
