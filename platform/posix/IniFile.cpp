/*
 * Reads and writes INI files as a list of lines. Load splits the file, noting CRLF ends and a
 * UTF-8 byte order mark so that Write can reproduce them. SectionName, KeyValue and FindSection
 * find the first matching section and key without regard to case. Read returns the unquoted value
 * or the trimmed default. Write edits the line list under a process-wide mutex and replaces the
 * whole file through a temporary one.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "posix/IniText.h"
#include "posix/UniqueFd.h"

namespace platform {
namespace {

// Only spaces and tabs are removed: "  a b\t" gives "a b", and a blank line gives "".
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Folds ASCII A-Z only; every other byte must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

struct Text {
  std::vector<std::string> lines;  // without line ends
  bool crlf = false;
  bool bom = false;
};

// A missing or unreadable file gives no lines, which every lookup treats as a missing section.
Text Load(const std::string& path) {
  Text text;
  std::ifstream in(path, std::ios::binary);
  if (!in) return text;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      text.crlf = true;
    }
    text.lines.push_back(line);
  }
  // The mark is stripped so the first header still parses, and remembered so Write puts it back.
  if (!text.lines.empty() && text.lines[0].rfind("\xEF\xBB\xBF", 0) == 0) {
    text.lines[0].erase(0, 3);
    text.bom = true;
  }
  return text;
}

// "[name]" → name; false for any other line.
bool SectionName(const std::string& line, std::string* name) {
  // Text after ']' is ignored: "[ a ] x" gives "a".
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

// "key = value" → key, value; false when the line has no '='.
bool KeyValue(const std::string& line, std::string* key, std::string* value) {
  // The first '=' splits, so "a=b=c" gives key "a" and value "b=c".
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return true;
}

// Line range [begin, end) of the first section called name; begin is the
// header's index. False when there is none.
bool FindSection(const Text& text, const std::string& name, size_t* begin, size_t* end) {
  // The range ends at the next header or at the end of the file; a later section with the same
  // name is never looked at.
  std::string found;
  for (size_t i = 0; i < text.lines.size(); ++i) {
    if (!SectionName(text.lines[i], &found) || !EqualNoCase(found, name)) continue;
    *begin = i;
    size_t j = i + 1;
    while (j < text.lines.size() && !SectionName(text.lines[j], &found)) ++j;
    *end = j;
    return true;
  }
  return false;
}

// Quotes are removed only when both ends carry the same one: "'x'" gives x, while "'x\"" stays as
// it is.
std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Writes content beside path and renames it over path, so readers see either
// the old or the new file, never a half-written one.
bool ReplaceFile(const std::string& path, const std::string& content) {
  std::string target = path;
  struct stat st {};
  // A symbolic link is resolved, so the rename replaces its target and leaves the link in place.
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return false;
    target = real;
    std::free(real);
    if (stat(target.c_str(), &st) != 0) return false;
  }
  bool existed = stat(target.c_str(), &st) == 0;
  static std::atomic<unsigned> counter{0};
  // The pid and the counter keep temporary names apart across processes and threads.
  std::string temp = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  UniqueFd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) return false;
  // An existing file keeps its permission bits; a new one gets 0666 less the umask.
  if (existed) fchmod(fd.get(), st.st_mode & 07777);
  const char* p = content.data();
  size_t left = content.size();
  bool ok = true;
  while (ok && left > 0) {
    ssize_t n = write(fd.get(), p, left);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) {
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
  // The data is flushed before the rename; on any failure the temporary file is removed and the
  // old file is untouched.
  ok = ok && fsync(fd.get()) == 0;
  fd.reset();
  if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> IniLookup(const std::string& path, const std::string& section,
                                     const std::string& key) {
  Text text = Load(path);
  size_t begin = 0, end = 0;
  if (!FindSection(text, section, &begin, &end)) return std::nullopt;
  std::string k, v;
  for (size_t i = begin + 1; i < end; ++i) {
    // The first matching key in the section wins.
    if (KeyValue(text.lines[i], &k, &v) && EqualNoCase(k, Trim(key))) return Unquote(v);
  }
  return std::nullopt;
}

std::string IniFile::Read(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& defaultValue) {
  std::optional<std::string> value = IniLookup(path, section, key);
  // The default is trimmed as well, so " x " gives "x".
  return value ? *value : Trim(defaultValue);
}

bool IniFile::Write(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
  std::string k = Trim(key);
  std::string s = Trim(section);
  // Any of these would change the file's structure instead of one value.
  if (k.empty() || k.find('=') != std::string::npos || k.front() == '[' || HasLineBreak(k) ||
      HasLineBreak(s) || s.find(']') != std::string::npos || HasLineBreak(value))
    return false;

  // Read-modify-write: two threads writing the same file must not lose a value.
  static std::mutex writeMutex;
  std::lock_guard<std::mutex> lock(writeMutex);
  Text text = Load(path);
  std::string entry = k + "=" + value;
  size_t begin = 0, end = 0;
  if (FindSection(text, s, &begin, &end)) {
    std::string ek, ev;
    bool replaced = false;
    // Only the first matching line is replaced; later duplicates stay.
    for (size_t i = begin + 1; i < end && !replaced; ++i) {
      if (KeyValue(text.lines[i], &ek, &ev) && EqualNoCase(ek, k)) {
        text.lines[i] = entry;
        replaced = true;
      }
    }
    if (!replaced) {
      // After the section's last non-blank line, so blank separators stay put.
      size_t at = end;
      while (at > begin + 1 && Trim(text.lines[at - 1]).empty()) --at;
      // With lines "[s]", "a=1", "", "[t]", end is 3; at steps back to 2, so the entry goes before
      // the blank line.
      text.lines.insert(text.lines.begin() + static_cast<long>(at), entry);
    }
  } else {
    // A new section is appended at the end of the file with no blank line before it.
    text.lines.push_back("[" + s + "]");
    text.lines.push_back(entry);
  }

  std::string eol = text.crlf ? "\r\n" : "\n";
  std::ostringstream out;
  if (text.bom) out << "\xEF\xBB\xBF";
  // Every line, the last one included, gets the file's own line end.
  for (const std::string& line : text.lines) out << line << eol;
  return ReplaceFile(path, out.str());
}

}  // namespace platform
