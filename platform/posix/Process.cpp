#include "platform/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "posix/UniqueFd.h"

extern char** environ;

namespace platform {
namespace {

// Exit codes of children reaped by TerminateProcess, so that a later
// WaitProcess still reports them. Detached reaper threads may still wait on a
// child while the process runs its static destructors, so this state is never
// destroyed.
struct ReapedChildren {
  std::mutex mutex;
  std::map<int, int> codes;
};

ReapedChildren& Reaped() {
  static auto* reaped = new ReapedChildren;
  return *reaped;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

bool TakeReaped(int pid, int* exitCode) {
  std::lock_guard<std::mutex> lock(Reaped().mutex);
  auto it = Reaped().codes.find(pid);
  if (it == Reaped().codes.end()) return false;
  if (exitCode) *exitCode = it->second;
  Reaped().codes.erase(it);
  return true;
}

// waitpid without blocking. 1 = reaped, 0 = still running, -1 = not our child.
int TryReap(int pid, int* exitCode) {
  int status = 0;
  pid_t rc;
  do {
    rc = waitpid(pid, &status, WNOHANG);
  } while (rc < 0 && errno == EINTR);
  if (rc == pid) {
    if (exitCode) *exitCode = ExitCodeOf(status);
    return 1;
  }
  return rc == 0 ? 0 : -1;
}

long long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Value of "Key:" in /proc/<pid>/status, "" when absent.
std::string StatusField(const std::string& pid, const std::string& key) {
  std::ifstream in("/proc/" + pid + "/status");
  std::string line;
  std::string prefix = key + ":";
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    size_t start = line.find_first_not_of(" \t", prefix.size());
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return {};
}

std::string ExecutableName(const std::string& pid) {
  char buf[PATH_MAX];
  ssize_t n = readlink(("/proc/" + pid + "/exe").c_str(), buf, sizeof buf - 1);
  if (n > 0) {
    std::string path(buf, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
      path.resize(path.size() - deleted.size());
    return path.substr(path.rfind('/') + 1);
  }
  // Processes of other users hide their exe link; comm is readable but cut to
  // 15 characters.
  std::ifstream in("/proc/" + pid + "/comm");
  std::string comm;
  std::getline(in, comm);
  return comm;
}

bool NameMatches(const std::string& found, const std::string& wanted, bool fromComm) {
  if (found == wanted) return true;
  return fromComm && wanted.size() > 15 && found == wanted.substr(0, 15);
}

// Alive and not a zombie waiting for its parent.
bool IsRunning(int pid) {
  if (kill(pid, 0) != 0 && errno == ESRCH) return false;
  return StatusField(std::to_string(pid), "State").rfind('Z', 0) != 0;
}

}  // namespace

int StartProcess(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The child starts with default dispositions and an empty mask, whatever this
  // process ignores or blocks.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // Like a program started from the desktop, the child inherits no handles of
  // ours beyond the standard streams (sockets, locks, files).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  pid_t pid = -1;
  bool searchPath = program.find('/') == std::string::npos;
  int rc = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                      : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return -1;
  // A reused pid must not report the exit code of the earlier process.
  std::lock_guard<std::mutex> lock(Reaped().mutex);
  Reaped().codes.erase(pid);
  return pid;
}

bool WaitProcess(int pid, int timeoutMs, int* exitCode) {
  if (pid <= 0) return false;
  // A pidfd turns the wait into a poll with a time-out; it also works for a
  // process that is not our child (its exit code is then unknown).
  UniqueFd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  const long long deadline = timeoutMs < 0 ? 0 : NowMs() + timeoutMs;
  for (;;) {
    int reaped = TryReap(pid, exitCode);
    if (reaped == 1 || TakeReaped(pid, exitCode)) return true;
    if (reaped < 0 && !IsRunning(pid)) {
      if (exitCode) *exitCode = -1;
      return true;
    }
    long long left = timeoutMs < 0 ? -1 : deadline - NowMs();
    if (timeoutMs >= 0 && left <= 0) return false;
    if (pidfd) {
      pollfd p{pidfd.get(), POLLIN, 0};
      int rc = poll(&p, 1, static_cast<int>(left > INT_MAX ? INT_MAX : left));
      // Readable means ended; for a foreign process that is all we learn.
      if (rc > 0 && reaped < 0) {
        if (exitCode) *exitCode = -1;
        return true;
      }
    } else {
      timespec pause{0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
}

bool TerminateProcess(int pid) {
  if (pid <= 0 || kill(pid, SIGKILL) != 0) return false;
  // Reap our own child at once: a zombie would still look like a running
  // program to FindProcessesByName and keep its pid taken.
  UniqueFd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  if (pidfd) {
    pollfd p{pidfd.get(), POLLIN, 0};
    poll(&p, 1, 5000);
  }
  int code = 0;
  if (TryReap(pid, &code) == 1) {
    std::lock_guard<std::mutex> lock(Reaped().mutex);
    Reaped().codes[pid] = code;
  }
  return true;
}

long WorkingSetKB(int pid) {
  if (pid <= 0) return -1;
  std::string value = StatusField(std::to_string(pid), "VmRSS");
  if (value.empty()) return -1;
  char* end = nullptr;
  long kb = std::strtol(value.c_str(), &end, 10);
  return end == value.c_str() ? -1 : kb;
}

std::vector<int> FindProcessesByName(const std::string& exeName) {
  std::vector<int> pids;
  DIR* dir = opendir("/proc");
  if (!dir) return pids;
  while (dirent* entry = readdir(dir)) {
    std::string pid = entry->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    char buf[1];
    bool fromComm = readlink(("/proc/" + pid + "/exe").c_str(), buf, sizeof buf) < 0;
    if (!NameMatches(ExecutableName(pid), exeName, fromComm)) continue;
    // A zombie has ended already; only its exit status is waiting to be read.
    if (!IsRunning(std::atoi(pid.c_str()))) continue;
    pids.push_back(std::atoi(pid.c_str()));
  }
  closedir(dir);
  return pids;
}

bool IsDebuggerAttached() {
  std::string tracer = StatusField("self", "TracerPid");
  return !tracer.empty() && tracer != "0";
}

int CurrentProcessId() { return getpid(); }

}  // namespace platform
