#pragma once
// Shared by the package, usage and qzip tests: a private environment per test
// binary, running programs of the build's bin folder, small file helpers.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace texavo::test {

// Creates a temporary root and points HOME, XDG_RUNTIME_DIR, XDG_DATA_HOME,
// XDG_CONFIG_HOME and TMPDIR at folders inside it, so nothing meets a real
// instance. Restores the variables and removes the root on destruction.
class ScopedEnvironment {
 public:
  ScopedEnvironment();
  ~ScopedEnvironment();
  const std::string& root() const { return root_; }
  // A new empty folder under the root.
  std::string MakeFolder(const std::string& name) const;

 private:
  std::string root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The build's bin folder (where the tests and the tools land).
std::string BinFolder();

// Runs program with args, waits up to timeout; the exit code, or -1000 when it
// could not start or did not end in time (it is killed then).
int Run(const std::string& program, const std::vector<std::string>& args,
        std::chrono::milliseconds timeout = std::chrono::seconds(60));

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
void CopyExecutable(const std::string& from, const std::string& to);

// Polls predicate every 20 ms until it holds or timeout passes.
bool WaitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);

}  // namespace texavo::test
