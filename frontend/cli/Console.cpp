/*
 * Owns the command line's terminal output. The constructor duplicates stderr onto a new descriptor
 * for the user's messages and prompts and, unless diagnostics are kept, points descriptor 2 at
 * /dev/null so only other writers to stderr go silent. Every output method takes mutex_ and clears
 * the progress bar first, so lines never mix with a half-drawn bar. Progress redraws one bar in
 * place on a terminal or prints a line per ten percent otherwise; AskHidden turns echo off, reads
 * a line byte by byte and restores the saved settings.
 */
#include "Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

namespace texavo::cli {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

Console::Console(bool keepDiagnostics) {
  stdoutIsTerminal_ = isatty(STDOUT_FILENO);
  // The settings are saved only when stdin is a terminal and can be read; otherwise
  // RestoreTerminal does nothing.
  haveOriginal_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &original_) == 0;
  // F_DUPFD_CLOEXEC takes the lowest free descriptor from 3 up, closed in any child this process
  // runs.
  const int userErr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  err_ = userErr >= 0 ? fdopen(userErr, "w") : nullptr;
  if (!err_) err_ = stderr;
  setvbuf(err_, nullptr, _IONBF, 0);
  // Descriptor 2 is silenced only when a private duplicate exists; otherwise messages would be
  // silenced too.
  if (!keepDiagnostics && err_ != stderr) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
}

Console::~Console() {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearBar();
  std::fflush(stdout);
  if (err_ != stderr) std::fclose(err_);
}

bool Console::HasTerminal() const { return isatty(STDIN_FILENO); }

void Console::RestoreTerminal() {
  // No lock is taken, so this works while AskHidden holds mutex_.
  if (haveOriginal_) tcsetattr(STDIN_FILENO, TCSANOW, &original_);
}

void Console::ClearBar() {
  if (!barShown_) return;
  // \r returns to column 0 and ESC[K erases the rest of the line.
  std::fputs("\r\033[K", stdout);
  std::fflush(stdout);
  barShown_ = false;
}

void Console::Progress(const std::string& key, const std::string& name, int percent) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  // The task's own start (1 %) may precede the server's first value (0 %);
  // a bar never moves back.
  if (key != lastKey_) {
    lastKey_ = key;
    // A new key restarts at -1, so its first value is always shown.
    lastPercent_ = -1;
  }
  if (percent < lastPercent_) return;
  // From 23 to 27 both are in decade 2 and the plain line is skipped; 23 to 31 prints.
  const bool sameDecade = lastPercent_ >= 0 && percent / 10 == lastPercent_ / 10;
  lastPercent_ = percent;
  if (stdoutIsTerminal_) {
    // 50 % fills 50 * 30 / 100 = 15 of the 30 cells.
    const int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    std::fprintf(stdout, "\r\033[K[%s] %3d%%  %s", bar.c_str(), percent, name.c_str());
    std::fflush(stdout);
    barShown_ = true;
    return;
  }
  // Plain lines, one per ten percent, so a log stays readable.
  if (sameDecade) return;
  std::fprintf(stdout, "%s: %d%%\n", name.c_str(), percent);
  std::fflush(stdout);
}

void Console::Result(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearBar();
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

void Console::Message(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearBar();
  std::fprintf(err_, "texavo-convert: %s\n", text.c_str());
}

bool Console::AskHidden(const std::string& prompt, std::string* answer) {
  // Without a terminal this returns false and leaves answer untouched.
  if (!HasTerminal()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  ClearBar();
  asking_ = true;
  // Quiet before the prompt: what is typed after the prompt must not be
  // flushed with the earlier type-ahead.
  if (haveOriginal_) {
    termios quiet = original_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ECHONL still echoes the Enter, so the next output starts on a new line.
    quiet.c_lflag |= ECHONL;
    // TCSAFLUSH discards input typed before the prompt appears.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::fputs(prompt.c_str(), err_);
  std::string line;
  char c = 0;
  bool gotAny = false;
  // Reading stops at a newline or at end of input; carriage returns are dropped.
  while (read(STDIN_FILENO, &c, 1) == 1) {
    gotAny = true;
    if (c == '\n') break;
    if (c != '\r') line += c;
  }
  RestoreTerminal();
  asking_ = false;
  *answer = std::move(line);
  // False only when nothing at all was read; a bare Enter returns true with an empty answer.
  return gotAny;
}

}  // namespace texavo::cli
