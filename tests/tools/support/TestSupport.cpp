/*
 * The ScopedEnvironment constructor makes a unique root with mkdtemp, records each variable's
 * earlier value (or its absence) in saved_ before redirecting it, and the destructor replays
 * saved_ and deletes the root. Run starts a program through the platform process layer and kills
 * and reaps it on timeout; WaitFor polls a predicate against a steady-clock deadline.
 */
#include "TestSupport.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "platform/KnownFolders.h"
#include "platform/Process.h"

namespace texavo::test {
namespace fs = std::filesystem;

// mkdtemp replaces the XXXXXX in pattern's buffer in place, so pattern holds the created folder's
// name afterwards; on failure the constructor throws before any variable is changed.
ScopedEnvironment::ScopedEnvironment() {
  std::string pattern = (fs::temp_directory_path() / "texavo-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  const std::pair<const char*, const char*> variables[] = {{"HOME", "home"},
                                                           {"XDG_RUNTIME_DIR", "run"},
                                                           {"XDG_DATA_HOME", "home/.local/share"},
                                                           {"XDG_CONFIG_HOME", "home/.config"},
                                                           {"TMPDIR", "tmp"}};
  // Each folder is created under the root with mode 0700 before its variable is pointed at it.
  for (const auto& [variable, folder] : variables) {
    const char* old = std::getenv(variable);
    // An unset variable is saved as nullopt, so the destructor unsets it rather than setting it to
    // an empty string.
    saved_.emplace_back(variable, old ? std::optional<std::string>(old) : std::nullopt);
    const std::string path = root_ + "/" + folder;
    fs::create_directories(path);
    ::chmod(path.c_str(), 0700);
    ::setenv(variable, path.c_str(), 1);
  }
  // XDG_DESKTOP_DIR is saved and removed rather than redirected.
  const char* desktop = std::getenv("XDG_DESKTOP_DIR");
  saved_.emplace_back("XDG_DESKTOP_DIR",
                      desktop ? std::optional<std::string>(desktop) : std::nullopt);
  ::unsetenv("XDG_DESKTOP_DIR");
}

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [variable, value] : saved_) {
    if (value) {
      ::setenv(variable.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(variable.c_str());
    }
  }
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

std::string ScopedEnvironment::MakeFolder(const std::string& name) const {
  const std::string path = root_ + "/" + name;
  fs::create_directories(path);
  return path;
}

std::string BinFolder() { return platform::ExecutableFolder(); }

int Run(const std::string& program, const std::vector<std::string>& args,
        std::chrono::milliseconds timeout) {
  const int pid = platform::StartProcess(program, args);
  if (pid <= 0) return -1000;
  int code = 0;
  if (!platform::WaitProcess(pid, static_cast<int>(timeout.count()), &code)) {
    // After a timeout the process is terminated and waited for again before -1000 is returned.
    platform::TerminateProcess(pid);
    platform::WaitProcess(pid, -1);
    return -1000;
  }
  return code;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& content) {
  // Parent folders are created first, and an existing file is truncated.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

void CopyExecutable(const std::string& from, const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The predicate is checked before the deadline, so one that already holds returns true even with a
// zero timeout.
bool WaitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace texavo::test
