#include "config/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "config/AppConfig.h"
#include "utility/Helpers.h"

namespace texavo {
namespace {

constexpr size_t kBufferSize = 10240;

// Formats into buffer; a text that does not fit keeps its start, cut on a
// character boundary, followed by a marker with its full length.
void FormatText(char (&buffer)[kBufferSize], const char* format, va_list args) {
  if (format == nullptr) {
    buffer[0] = '\0';
    return;
  }
  const int needed = std::vsnprintf(buffer, kBufferSize, format, args);
  if (needed < 0) {
    std::snprintf(buffer, kBufferSize, "[unformattable log text: %s]", format);
    return;
  }
  if (static_cast<size_t>(needed) < kBufferSize) return;
  char marker[64];
  const int markerLength =
      std::snprintf(marker, sizeof marker, " [... cut, %d bytes in all]", needed);
  size_t keep = kBufferSize - 1 - static_cast<size_t>(markerLength);
  while (keep > 0 && (static_cast<unsigned char>(buffer[keep]) & 0xC0) == 0x80) --keep;
  std::memcpy(buffer + keep, marker, static_cast<size_t>(markerLength) + 1);
}

spdlog::level::level_enum LevelOf(int level) {
  switch (level) {
    case 0:
    case 1:
      return spdlog::level::debug;
    case 2:
      return spdlog::level::info;
    case 3:
      return spdlog::level::warn;
    case 4:
      return spdlog::level::err;
    default:
      return spdlog::level::critical;
  }
}

class LogSink {
 public:
  // Never destroyed: threads and static destructors may log until the very end.
  static LogSink& Instance() {
    static LogSink* sink = new LogSink;
    return *sink;
  }

  // The switch file is looked at for every line, so logging can be turned on
  // and off while the program runs.
  void Write(int level, const char* tag, const char* file, int line, const char* function,
             const char* text) {
    const std::string fileName = FileNameOfPath(file != nullptr ? file : "");
    if (::access(switchFile_.c_str(), F_OK) == 0) {
      if (spdlog::logger* logger = FileLogger()) {
        logger->log(LevelOf(level), "[{}] {} {} {}:{}", tag != nullptr ? tag : "", text,
                    function != nullptr ? function : "", fileName, line);
        return;
      }
    }
    const std::string out =
        fmt::format("{} {} {}:{}\n", text, function != nullptr ? function : "", fileName, line);
    std::lock_guard<std::mutex> lock(mutex_);
    std::fwrite(out.data(), 1, out.size(), stderr);
  }

 private:
  LogSink() : switchFile_(AppConfig::Instance().ProgramFolder() + "/log.dll") {}

  spdlog::logger* FileLogger() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!logger_) {
      try {
        const std::string path = AppConfig::Instance().AppDataFolder() + "Log/Texavo.log";
        auto fileSink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path);
        logger_ = std::make_shared<spdlog::logger>("Texavo", std::move(fileSink));
        logger_->set_level(spdlog::level::trace);
        logger_->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%t] [%l] %v");
        // Lines must survive a crash right after them.
        logger_->flush_on(spdlog::level::trace);
      } catch (const std::exception&) {
        return nullptr;  // this line goes to stderr; the next one tries again
      }
    }
    return logger_.get();
  }

  const std::string switchFile_;
  std::mutex mutex_;
  std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace

void LogLine(int level, const char* tag, const char* file, int line, const char* function,
             const char* format, ...) {
  char buffer[kBufferSize];
  va_list args;
  va_start(args, format);
  FormatText(buffer, format, args);
  va_end(args);
  try {
    LogSink::Instance().Write(level, tag, file, line, function, buffer);
  } catch (...) {
    // Logging never takes the caller down.
  }
}

}  // namespace texavo
