#pragma once
// One run of the PostScript/PDF interpreter library, in process: its
// messages are collected, "Page N" lines become page progress, and a cancel
// request stops it at its next poll.
#include <functional>
#include <string>
#include <vector>

namespace PdfSdk::PdfA {

struct InterpreterRun {
  std::vector<std::string> args;         // as on a command line, without the program name
  std::function<void(int page)> onPage;  // a page has been started
  std::function<bool()> cancelled;       // polled while it works
};

struct InterpreterOutcome {
  int code = 0;  // 0 when the run ended normally
  bool cancelled = false;
  std::string messages;  // what it printed
};

// Runs are serialised: the library keeps global state.
InterpreterOutcome RunInterpreter(const InterpreterRun& run);

}  // namespace PdfSdk::PdfA
