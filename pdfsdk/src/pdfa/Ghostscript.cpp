/*
 * Runs the interpreter library in process, with one Session as the handle for every callback. Out
 * and Err collect all output into outcome.messages, and Out also feeds complete stdout lines to
 * Scan for page progress. Poll turns a cancel request into an error that stops the run. A static
 * mutex lets one run proceed at a time, and Instance deletes the interpreter when a run returns
 * early.
 */
#include "pdfa/Ghostscript.h"

#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include <cstdlib>
#include <mutex>

namespace PdfSdk::PdfA {
namespace {

struct Session {
  const InterpreterRun& run;
  InterpreterOutcome& outcome;
  std::string pending;  // stdout text after the last line break
};

// Only complete lines are examined: a partial line stays in pending until a later Out call ends
// it. A line "Page 12" gives onPage(12).
void Scan(Session& s) {
  std::size_t end;
  while ((end = s.pending.find('\n')) != std::string::npos) {
    const std::string line = s.pending.substr(0, end);
    s.pending.erase(0, end + 1);
    if (line.rfind("Page ", 0) == 0 && s.run.onPage) s.run.onPage(std::atoi(line.c_str() + 5));
  }
}

// Reports end of input at once, so the interpreter never waits on stdin.
int GSDLLCALL ReadNothing(void*, char*, int) { return 0; }

int GSDLLCALL Out(void* handle, const char* text, int len) {
  auto& s = *static_cast<Session*>(handle);
  s.outcome.messages.append(text, static_cast<std::size_t>(len));
  s.pending.append(text, static_cast<std::size_t>(len));
  Scan(s);
  return len;
}

int GSDLLCALL Err(void* handle, const char* text, int len) {
  static_cast<Session*>(handle)->outcome.messages.append(text, static_cast<std::size_t>(len));
  return len;
}

int GSDLLCALL Poll(void* handle) {
  auto& s = *static_cast<Session*>(handle);
  if (s.run.cancelled && s.run.cancelled()) {
    s.outcome.cancelled = true;
    return -1;  // the interpreter stops with an error
  }
  return 0;
}

struct Instance {
  void* handle = nullptr;
  ~Instance() {
    if (handle != nullptr) {
      gsapi_exit(handle);
      gsapi_delete_instance(handle);
    }
  }
};

}  // namespace

InterpreterOutcome RunInterpreter(const InterpreterRun& run) {
  static std::mutex serial;
  std::lock_guard lock(serial);
  InterpreterOutcome outcome;
  Session session{run, outcome, {}};
  Instance instance;
  if (gsapi_new_instance(&instance.handle, &session) < 0) {
    instance.handle = nullptr;
    outcome.code = -1;
    outcome.messages = "cannot create an interpreter instance";
    return outcome;
  }
  gsapi_set_stdio_with_handle(instance.handle, ReadNothing, Out, Err, &session);
  gsapi_set_poll_with_handle(instance.handle, Poll, &session);
  gsapi_set_arg_encoding(instance.handle, GS_ARG_ENCODING_UTF8);
  // The interpreter expects a program name first, as on a command line. argv points into args,
  // which lives until the call returns.
  std::vector<std::string> args{"gs"};
  args.insert(args.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  int code = gsapi_init_with_args(instance.handle, static_cast<int>(argv.size()), argv.data());
  // The instance is exited and deleted here rather than by Instance, so that the exit code can be
  // read. The handle is then cleared so the destructor does nothing.
  const int exitCode = gsapi_exit(instance.handle);
  gsapi_delete_instance(instance.handle);
  instance.handle = nullptr;
  // gs_error_Quit comes from a normal quit and counts as success. Otherwise an error from init
  // wins over the exit code.
  if (code == gs_error_Quit) code = 0;
  outcome.code = code != 0 ? code : exitCode;
  return outcome;
}

}  // namespace PdfSdk::PdfA
