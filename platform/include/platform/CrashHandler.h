#pragma once
#include <string>

namespace platform {

// On SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT writes
// "<prefix>-YYYYMMDD-HHMMSS.dmp" (mode 0600) into TempFolder(): the signal, the
// fault address and a backtrace; then the process ends by that signal.
// Nothing is written while a debugger is attached.
void InstallCrashHandler(const std::string& prefix);

}  // namespace platform
