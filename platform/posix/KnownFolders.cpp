/*
 * Resolves per-user folders from environment variables with fixed fallbacks, mostly the XDG
 * base-directory ones, and returns each without trailing slashes. An empty variable counts as
 * unset. The desktop folder also consults user-dirs.dirs. The runtime folder is created, then
 * refused unless it is a real directory owned by this user. Executable paths come from
 * /proc/self/exe, and SafeName turns a name into a single path component.
 */
#include "platform/KnownFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {
namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

std::string StripTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string Home() { return StripTrailingSlash(EnvOr("HOME", "/")); }

// user-dirs.dirs holds lines like XDG_DESKTOP_DIR="$HOME/Desktop".
std::string DesktopFromUserDirs() {
  std::ifstream in(EnvOr("XDG_CONFIG_HOME", Home() + "/.config") + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DESKTOP_DIR=";
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // With HOME=/home/a, "$HOME/Desktop" becomes "/home/a/Desktop"; substr(5) drops the five
    // characters of "$HOME".
    if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
    // Only the first matching line counts; a relative result returns empty, so DesktopFolder falls
    // back to Home()/Desktop.
    if (value.empty() || value.front() != '/') return {};
    return StripTrailingSlash(value);
  }
  return {};
}

}  // namespace

std::string AppDataFolder() {
  return StripTrailingSlash(EnvOr("XDG_DATA_HOME", Home() + "/.local/share"));
}

std::string TempFolder() { return StripTrailingSlash(EnvOr("TMPDIR", "/tmp")); }

std::string ConfigFolder() {
  return StripTrailingSlash(EnvOr("XDG_CONFIG_HOME", Home() + "/.config"));
}

std::string DesktopFolder() {
  std::string dir = EnvOr("XDG_DESKTOP_DIR", "");
  if (!dir.empty()) return StripTrailingSlash(dir);
  dir = DesktopFromUserDirs();
  return dir.empty() ? Home() + "/Desktop" : dir;
}

std::string RuntimeFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = (xdg && *xdg) ? StripTrailingSlash(xdg) + "/texavo"
                                  : "/tmp/texavo-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  // Under a shared /tmp another user could have made the folder (or a link) first;
  // coordination files there would then be open to that user.
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  // Any group or other access bit is removed, and the folder is refused if that removal fails.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return {};
  return dir;
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so only its n bytes are used.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string ExecutableFolder() {
  std::string path = ExecutablePath();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string SafeName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '_' || c == '{' || c == '}' || c == '-';
    // Every other byte, '/' included, becomes '_', so the result cannot name a subfolder.
    if (!keep) c = '_';
  }
  return out;
}

}  // namespace platform
