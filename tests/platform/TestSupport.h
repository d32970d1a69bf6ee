#pragma once
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The folder the test process made for itself; HOME, TMPDIR and the XDG
// variables point below it.
const std::string& TestRoot();

const char* HelperPath();

// Polls pred every 10 ms until it holds or timeoutMs has passed.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 10000);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
std::vector<std::string> ListFolder(const std::string& path);

// Runs the helper with args under this process as its tracer; returns the raw
// wait status, or -1 when tracing is not permitted here.
int RunHelperTraced(const std::vector<std::string>& args);

// Starts the helper through platform::StartProcess; the pid is ended (SIGKILL)
// and reaped when the guard goes out of scope.
class HelperProcess {
 public:
  explicit HelperProcess(const std::vector<std::string>& args);
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  int pid() const { return pid_; }

 private:
  int pid_;
};

}  // namespace testsupport
