#pragma once
// What the user sees: result lines on stdout, a progress bar on a terminal (or
// plain progress lines otherwise), messages and password prompts on the
// user's stderr. The engine's diagnostic lines, which also go to stderr, are
// sent to /dev/null unless asked for.
#include <termios.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace texavo::cli {

class Console {
 public:
  // keepDiagnostics: leave the engine's stderr lines visible.
  explicit Console(bool keepDiagnostics);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // key tells files of the same name apart.
  void Progress(const std::string& key, const std::string& name, int percent);
  void Result(const std::string& line);   // stdout
  void Message(const std::string& text);  // the user's stderr
  // Asks on the terminal without echo. False when there is no terminal.
  bool AskHidden(const std::string& prompt, std::string* answer);
  bool HasTerminal() const;
  // Puts the terminal back as it was found; safe from the signal thread.
  void RestoreTerminal();
  bool Asking() const { return asking_; }

 private:
  void ClearBar();

  std::mutex mutex_;
  FILE* err_ = nullptr;
  termios original_{};
  bool haveOriginal_ = false;
  std::atomic<bool> asking_{false};
  bool barShown_ = false;
  bool stdoutIsTerminal_ = false;
  std::string lastKey_;
  int lastPercent_ = -1;
};

}  // namespace texavo::cli
