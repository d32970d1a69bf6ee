/*
 * Appends one timestamped line to OrrenConverter.txt in the log folder, but only while log.lib
 * exists there. The text is formatted outside the lock; the open, append and close happen under
 * one process-wide mutex.
 */
#include "WriteLog.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/KnownFolders.h"

namespace {

std::mutex g_logMutex;  // keeps lines of different threads whole

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string LogFolder() {
  std::string folder = platform::AppDataFolder();
  ::mkdir(folder.c_str(), 0700);
  for (const char* level : {"LumraTexavo", "Log"}) {
    folder += "/";
    folder += level;
    ::mkdir(folder.c_str(), 0700);
  }
  return folder;
}

int WriteLog(const char* format, ...) {
  const std::string folder = LogFolder();
  // Checked on every call, so creating or deleting log.lib turns logging on or off without a
  // restart.
  if (!Exists(folder + "/log.lib")) return 0;

  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring vsnprintf consumes args, so the second pass needs its own copy. For example,
  // "port %d" with 17920 measures 10, and the buffer holds 11 with the terminator.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return 0;
  }
  std::vector<char> text(static_cast<size_t>(length) + 1);
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);

  timeval now{};
  ::gettimeofday(&now, nullptr);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);

  std::lock_guard<std::mutex> lock(g_logMutex);
  FILE* file = std::fopen((folder + "/OrrenConverter.txt").c_str(), "a");
  // A file that cannot be opened still returns the length, not 0.
  if (!file) return length;
  // Milliseconds come from tv_usec / 1000 (123456 µs gives 123); the date fields are not
  // zero-padded.
  std::fprintf(file, "[%d-%d-%d %02u:%02u:%02u:%d]%s\n", local.tm_year + 1900, local.tm_mon + 1,
               local.tm_mday, static_cast<unsigned>(local.tm_hour),
               static_cast<unsigned>(local.tm_min), static_cast<unsigned>(local.tm_sec),
               static_cast<int>(now.tv_usec / 1000), text.data());
  std::fclose(file);
  return length;
}
