#pragma once
// The front end's log line: level (2 information, 4 error), tag ("ui" for the
// task engine, "Texavo" for start-up and supervision), the printf-formatted
// text, the source file, the line and the function. Goes to a file logger in
// the application-data folder's "Log/" while "log.dll" exists in the program
// folder, otherwise "%s %s %s:%d\n" (text, function, file, line) to stderr.
// Texts longer than the 10240-byte buffer are cut and marked, never dropped.

namespace texavo {

enum LogLevel { kLogInfo = 2, kLogError = 4 };

void LogLine(int level, const char* tag, const char* file, int line, const char* function,
             const char* format, ...) __attribute__((format(printf, 6, 7)));

}  // namespace texavo

#define TEXAVO_LOG(level, tag, function, ...) \
  ::texavo::LogLine(level, tag, __FILE__, __LINE__, function, __VA_ARGS__)
