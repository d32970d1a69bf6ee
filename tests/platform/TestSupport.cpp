/*
 * Implements the test helpers: file and folder utilities that report no errors, a polling wait, a
 * tracer loop that runs the helper under ptrace, and the guard that kills and reaps a helper.
 * ReadFile, WriteFile and ListFolder return empty results on failure instead of failing the test
 * themselves.
 */
#include "TestSupport.h"

#include <dirent.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Process.h"

namespace testsupport {

const char* HelperPath() { return PLATFORM_HELPER; }

// pred is checked before the deadline, so a true pred wins even with a zero timeout; once the
// deadline has passed, false comes back without another check.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // An unreadable file leaves the stream empty, so the result is an empty string.
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      // Names come back in readdir order, unsorted.
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

int RunHelperTraced(const std::vector<std::string>& args) {
  std::vector<std::string> all = {HelperPath()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    // Exit code 99 marks a refused PTRACE_TRACEME so the parent can report -1; 98 marks a failed
    // execv.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(99);
    execv(argv[0], argv.data());
    _exit(98);
  }
  // Pass every signal on as a debugger would, until the child has ended.
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 99) return -1;
    if (!WIFSTOPPED(status)) return status;
    // The SIGTRAP stops caused by tracing are swallowed; any other signal is handed back to the
    // child, so the child still gets what it was sent.
    int sig = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(sig)));
  }
}

HelperProcess::HelperProcess(const std::vector<std::string>& args)
    : pid_(platform::StartProcess(HelperPath(), args)) {}

// Killing and then waiting reaps the child, so no zombie is left after the guard ends.
HelperProcess::~HelperProcess() {
  if (pid_ > 0) {
    platform::TerminateProcess(pid_);
    platform::WaitProcess(pid_, 5000);
  }
}

}  // namespace testsupport
