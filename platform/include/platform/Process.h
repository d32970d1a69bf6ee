#pragma once
// Processes: started from an argument vector (never through a shell).
#include <string>
#include <vector>

namespace platform {

// Starts program with argv[1..] = args. Returns the pid, or -1 when it could not
// be started.
int StartProcess(const std::string& program, const std::vector<std::string>& args);

// Waits for a child started by StartProcess. timeoutMs < 0 waits without limit.
// Returns true when it ended within the time; *exitCode gets its exit status
// (128 + signal when it was killed by a signal).
bool WaitProcess(int pid, int timeoutMs, int* exitCode = nullptr);

// Ends a process at once (SIGKILL).
bool TerminateProcess(int pid);

// Resident set size in KB, -1 when unknown.
long WorkingSetKB(int pid);

// Pids of running processes whose executable's file name equals exeName.
std::vector<int> FindProcessesByName(const std::string& exeName);

bool IsDebuggerAttached();
int CurrentProcessId();

}  // namespace platform
