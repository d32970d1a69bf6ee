/*
 * Removes temporary files and folders that conversion processes left behind. Sweep first removes
 * word-processing folders in the temporary folder whose pid has ended. It then reads the journal
 * line by line: a "parts " line has its ended processes' part files removed, and a "copy " line
 * has the folder's plain files removed, then the folder. Finally it deletes the journal. Append
 * adds such prefixed lines, and one mutex orders it against Sweep. lstat keeps symbolic links from
 * being followed or removed.
 */
#include "JobJournal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <mutex>

#include "WriteLog.h"
#include "platform/KnownFolders.h"

namespace {

// The trailing space separates kind from path, and Sweep strips the prefix by its length: "parts
// /home/u/out" names /home/u/out.
constexpr char kOutputFolder[] = "parts ";
constexpr char kWorkingFolder[] = "copy ";
constexpr char kWordFolderPrefix[] = "texavo-word-";

std::mutex g_journalMutex;

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Alive, or not ours to judge (EPERM): in use either way.
bool ProcessAlive(long pid) {
  // The server's own pid counts as alive, so it never sweeps its own files. Signal 0 only checks
  // for existence, and EPERM means the process exists under another user.
  return pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes the plain files of a folder we made, then the folder.
void RemoveOwnFolder(const std::string& folder) {
  if (!IsFolder(folder)) return;
  for (const std::string& name : Entries(folder)) {
    const std::string path = folder + "/" + name;
    // Subfolders and links stay, and the rmdir then fails on the folder that is not empty, which
    // is left in place without a log line.
    if (IsRegularFile(path)) ::unlink(path.c_str());
  }
  if (::rmdir(folder.c_str()) == 0) WriteLog("JobJournal removed the leftover %s", folder.c_str());
}

void SweepPartFiles(const std::string& folder) {
  for (const std::string& name : Entries(folder)) {
    long pid = 0;
    const std::string path = folder + "/" + name;
    // The name check comes first because it yields the pid to test.
    if (!IsPartFileName(name, &pid) || ProcessAlive(pid) || !IsRegularFile(path)) continue;
    if (::unlink(path.c_str()) == 0) WriteLog("JobJournal removed the leftover %s", path.c_str());
  }
}

// "texavo-word-<pid>-XXXXXX" of a process that has ended.
void SweepWordFolders(const std::string& tempFolder) {
  const std::string prefix = kWordFolderPrefix;
  for (const std::string& name : Entries(tempFolder)) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // "texavo-word-1234-ab12Cd" gives the pid text "1234". An empty or non-digit pid part, as in
    // "texavo-word--x", is skipped.
    const size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos) continue;
    const std::string pid = name.substr(prefix.size(), dash - prefix.size());
    if (!AllDigits(pid) || ProcessAlive(std::stol(pid))) continue;
    RemoveOwnFolder(tempFolder + "/" + name);
  }
}

}  // namespace

bool IsPartFileName(const std::string& name, long* pid) {
  if (name.size() < 2 || name[0] != '.') return false;
  size_t end = name.rfind(".part");
  if (end == std::string::npos) return false;
  // Only the archive library's ".XXXXXX" may follow ".part".
  const std::string rest = name.substr(end + 5);
  if (!rest.empty() && (rest[0] != '.' || rest.find('.', 1) != std::string::npos)) return false;
  // ".a.12.3.part" has ".part" at 7, the serial dot at 5 and the pid dot at 2, so serial is "3"
  // and pid is "12".
  const size_t serialDot = name.rfind('.', end - 1);
  if (serialDot == std::string::npos || serialDot == 0) return false;
  const size_t pidDot = name.rfind('.', serialDot - 1);
  if (pidDot == std::string::npos || pidDot == 0) return false;
  const std::string serial = name.substr(serialDot + 1, end - serialDot - 1);
  const std::string pidText = name.substr(pidDot + 1, serialDot - pidDot - 1);
  // At most nine digits, so the pid fits a 32-bit value.
  if (!AllDigits(serial) || !AllDigits(pidText) || pidText.size() > 9) return false;
  *pid = std::stol(pidText);
  return true;
}

JobJournal& JobJournal::Instance() {
  // Without a runtime folder the journal path is empty, which makes Append and the journal part of
  // Sweep do nothing, while word folders are still swept.
  static JobJournal journal(
      platform::RuntimeFolder().empty() ? "" : platform::RuntimeFolder() + "/LumraOrrenPDF.jobs",
      platform::TempFolder());
  return journal;
}

JobJournal::JobJournal(std::string path, std::string tempFolder)
    : path_(std::move(path)), tempFolder_(std::move(tempFolder)) {}

void JobJournal::Sweep() {
  const std::lock_guard<std::mutex> lock(g_journalMutex);
  SweepWordFolders(tempFolder_);
  if (path_.empty()) return;
  std::ifstream in(path_);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, sizeof kOutputFolder - 1, kOutputFolder) == 0) {
      SweepPartFiles(line.substr(sizeof kOutputFolder - 1));
    } else if (line.compare(0, sizeof kWorkingFolder - 1, kWorkingFolder) == 0) {
      RemoveOwnFolder(line.substr(sizeof kWorkingFolder - 1));
    }
  }
  in.close();
  ::unlink(path_.c_str());
}

void JobJournal::NoteOutputFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) Append(kOutputFolder, folder);
}

void JobJournal::NoteWorkingFolder(const std::string& folder) { Append(kWorkingFolder, folder); }

void JobJournal::Append(const std::string& kind, const std::string& path) {
  // A path with a line break could not be read back as one entry.
  if (path_.empty() || path.empty() || path.find('\n') != std::string::npos) return;
  const std::lock_guard<std::mutex> lock(g_journalMutex);
  // Append mode keeps the earlier notes of the same job. The flush puts each note in the file at
  // once, so a server killed right after still leaves it for the next Sweep.
  std::ofstream out(path_, std::ios::app);
  out << kind << path << '\n';
  out.flush();
}
