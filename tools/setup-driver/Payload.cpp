/*
 * A fixed list of five file names drives both copying the program into an installation folder and
 * removing it again, together with the installation record. The desktop launcher comes from
 * kLauncherTemplate, with its plain "Exec=Texavo " line replaced by the quoted path of the
 * installed program. ExecLine builds that line for both writing and removal, so RemoveLauncher
 * deletes a launcher only when it points into the given folder.
 */
#include "Payload.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "Launcher.h"
#include "platform/KnownFolders.h"

namespace fs = std::filesystem;

namespace setupdriver {
namespace {

constexpr char kLauncherName[] = "texavo.desktop";

// For "/opt/t" this gives Exec="/opt/t/Texavo" followed by a space, matching the space after
// "Exec=Texavo " so any arguments after it stay in place.
std::string ExecLine(const fs::path& folder) {
  return "Exec=\"" + (folder / "Texavo").string() + "\" ";
}

}  // namespace

const std::vector<std::string>& PayloadFiles() {
  static const std::vector<std::string> files = {"Texavo", "texavo-convert", "Velqar",
                                                 "orrenPDF.qzip", "Config.ini"};
  return files;
}

bool CopyPayload(const fs::path& source, const fs::path& target,
                 const std::function<void(int, int)>& progress, std::string* error) {
  std::error_code code;
  fs::create_directories(target, code);
  if (code) {
    *error = "cannot make " + target.string() + ": " + code.message();
    return false;
  }
  const int all = static_cast<int>(PayloadFiles().size());
  int done = 0;
  for (const std::string& name : PayloadFiles()) {
    // Existing files are overwritten; on a failure the files already copied stay. progress runs
    // after each file, as 1 of 5 up to 5 of 5.
    fs::copy_file(source / name, target / name, fs::copy_options::overwrite_existing, code);
    if (code) {
      *error = "cannot copy " + (source / name).string() + ": " + code.message();
      return false;
    }
    progress(++done, all);
  }
  return true;
}

void RemovePayload(const fs::path& folder) {
  std::error_code code;
  // Errors are ignored, so files that are already missing do not stop the rest.
  for (const std::string& name : PayloadFiles()) fs::remove(folder / name, code);
  fs::remove(folder / kRecordFile, code);
  // The folder goes only when nothing else is left in it, whether left there by the user or not
  // removed.
  if (fs::is_empty(folder, code) && !code) fs::remove(folder, code);
}

fs::path LauncherPath() { return fs::path(platform::DesktopFolder()) / kLauncherName; }

bool WriteLauncher(const fs::path& folder) {
  std::string text = kLauncherTemplate;
  const std::string plainExec = "Exec=Texavo ";
  const size_t at = text.find(plainExec);
  // Only the first occurrence is replaced; a template without it is written unchanged.
  if (at != std::string::npos) text.replace(at, plainExec.size(), ExecLine(folder));
  std::error_code code;
  fs::create_directories(LauncherPath().parent_path(), code);
  std::ofstream out(LauncherPath(), std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) return false;
  // Desktops start only launchers that are marked executable.
  fs::permissions(LauncherPath(),
                  fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, code);
  return !code;
}

void RemoveLauncher(const fs::path& folder) {
  std::ifstream in(LauncherPath(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An unreadable or empty launcher gives empty text and is left alone, just like one that starts
  // another folder's program.
  if (text.find(ExecLine(folder)) == std::string::npos) return;
  std::error_code code;
  fs::remove(LauncherPath(), code);
}

}  // namespace setupdriver
