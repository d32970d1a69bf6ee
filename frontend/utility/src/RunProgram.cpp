#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Process.h"
#include "utility/Helpers.h"

namespace texavo {
namespace {

// Only real programs are started directly: a document that happens to carry
// the execute bit (common on shared or FAT mounts) goes to its viewer.
bool IsExecutableProgram(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(file.c_str(), X_OK) != 0)
    return false;
  char magic[4] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(magic, sizeof magic);
  const std::streamsize n = in.gcount();
  return (n >= 2 && magic[0] == '#' && magic[1] == '!') ||
         (n == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F');
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  for (const std::string& dir : SplitText(path != nullptr ? path : "", ":")) {
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "/usr/bin/" + name;
}

// A child nobody waits for would stay a zombie until the front end ends.
void ReapInBackground(int pid) {
  std::thread([pid] { platform::WaitProcess(pid, -1); }).detach();
}

}  // namespace

bool RunProgram(const std::string& file, const std::vector<std::string>& parameters,
                int milliseconds) {
  if (file.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;

  // Absolute, so a bare name is never looked up on PATH (a different program)
  // and never starts with "-" (an option of the opener).
  const std::string absolute = std::filesystem::absolute(file, ec).string();
  if (ec) return false;
  const int pid = IsExecutableProgram(absolute)
                      ? platform::StartProcess(absolute, parameters)
                      : platform::StartProcess(FindOnPath("xdg-open"), {absolute});
  if (pid <= 0) return false;
  if (milliseconds == 0 || !platform::WaitProcess(pid, milliseconds < 0 ? -1 : milliseconds))
    ReapInBackground(pid);
  return true;
}

}  // namespace texavo
