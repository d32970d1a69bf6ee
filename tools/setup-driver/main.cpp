// setup-driver [--silent] install FOLDER
// setup-driver [--silent] uninstall FOLDER
//
// An installer host for libTexavoSetup.so: the install order copies the
// program files lying beside this program into the folder the user chooses
// (FOLDER is the default), creates the desktop launcher when asked and
// records the installation's date; the uninstall order removes them again.
// Exit status: 0 done, 1 the user left, 2 the program was running and stays,
// 3 an error.
#include <QString>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "InstallDays.h"
#include "Payload.h"
#include "SetupLibrary.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/Process.h"

namespace fs = std::filesystem;
using setupdriver::SetupLibrary;

namespace {

// These values are the process exit statuses.
enum Exit { kDone = 0, kLeft = 1, kRunning = 2, kError = 3 };

// The program name passed to CheckAppStart to ask whether it is running.
constexpr char16_t kFrontEnd[] = u"Texavo";

// Both conversions go through QString, treating std::string as UTF-8.
std::u16string ToUtf16(const std::string& text) {
  return QString::fromStdString(text).toStdU16String();
}

std::string ToUtf8(const std::u16string& text) {
  return QString::fromStdU16String(text).toStdString();
}

std::string InstallPath(const SetupLibrary& setup) {
  std::u16string buffer(260, u'\0');
  // A result as long as the buffer or longer means it did not fit: length 300 against 260 slots
  // gets a second call with 301.
  int length = setup.GetInstallPath(buffer.data(), static_cast<int>(buffer.size()));
  if (length >= static_cast<int>(buffer.size())) {
    buffer.assign(static_cast<size_t>(length) + 1, u'\0');
    length = setup.GetInstallPath(buffer.data(), static_cast<int>(buffer.size()));
  }
  // The length is clamped to one less than the buffer, so a reported length past the buffer cannot
  // resize beyond what was filled.
  buffer.resize(static_cast<size_t>(std::min<int>(length, static_cast<int>(buffer.size()) - 1)));
  return ToUtf8(buffer);
}

// Ends the library's window thread before the process goes.
int Finish(const SetupLibrary& setup, int status) {
  // Every path that has called SetupInit ends here, uninit before shutdown.
  setup.SetupUninit();
  setup.SetupShutdown();
  return status;
}

int Install(const SetupLibrary& setup, bool silent, const fs::path& folder) {
  // The first argument is 0 here and 1 for uninstall; silent goes in as 1 or 0.
  setup.SetupInit(0, silent ? 1 : 0);
  if (!setup.CheckAppStart(kFrontEnd)) return Finish(setup, kRunning);
  setup.SetSetupInstallPath(ToUtf16(folder.string()).c_str());
  // A "Texavo" already in the default folder is reported to the library as an existing
  // installation.
  if (fs::exists(folder / "Texavo")) setup.SetIsInstalled(true);
  // Any answer other than 1 counts as the user leaving.
  if (setup.SetupWaitUserAction() != 1) return Finish(setup, kLeft);

  // The user may have chosen another folder; a relative choice is resolved against the current
  // directory.
  const fs::path target = fs::absolute(InstallPath(setup));
  const bool createIcon = setup.GetCreateIcon();
  std::string error;
  // The files are copied from the folder holding this program, and each step is forwarded to the
  // library's progress display.
  const bool copied = setupdriver::CopyPayload(
      platform::ExecutableFolder(), target,
      [&setup](int done, int all) { setup.UpdateProgress(done, all); }, &error);
  if (!copied) {
    std::fprintf(stderr, "setup-driver: %s\n", error.c_str());
    return Finish(setup, kError);
  }
  // The record's write result is not checked, and a failed launcher below is only reported, so
  // both still end in kDone.
  platform::IniFile::Write((target / setupdriver::kRecordFile).string(),
                           setupdriver::kRecordSection, setupdriver::kInstallDateKey,
                           setupui::TodayText());
  if (createIcon && !setupdriver::WriteLauncher(target)) {
    std::fprintf(stderr, "setup-driver: cannot write %s\n",
                 setupdriver::LauncherPath().string().c_str());
  }
  // An answer of 2 starts the installed program; the target path then goes to standard output.
  if (setup.SetupWaitCompleted() == 2) platform::StartProcess((target / "Texavo").string(), {});
  std::printf("%s\n", target.string().c_str());
  return Finish(setup, kDone);
}

int Uninstall(const SetupLibrary& setup, bool silent, const fs::path& folder) {
  setup.SetupInit(1, silent ? 1 : 0);
  // With no record the empty date is passed on.
  const std::string date =
      platform::IniFile::Read((folder / setupdriver::kRecordFile).string(),
                              setupdriver::kRecordSection, setupdriver::kInstallDateKey, "");
  setup.SetInstallDate(ToUtf16(date).c_str());
  if (!setup.CheckAppStart(kFrontEnd)) return Finish(setup, kRunning);
  if (setup.SetupWaitUserAction() != 1) return Finish(setup, kLeft);
  // The launcher is checked and removed before the payload, while the folder still exists.
  setupdriver::RemoveLauncher(folder);
  setupdriver::RemovePayload(folder);
  setup.UninstallComplete();
  return Finish(setup, kDone);
}

int Usage() {
  std::fprintf(stderr,
               "usage: setup-driver [--silent] install FOLDER\n"
               "       setup-driver [--silent] uninstall FOLDER\n");
  return kError;
}

}  // namespace

int main(int argc, char** argv) {
  int at = 1;
  // "--silent" is recognised only as the first argument.
  const bool silent = at < argc && std::string_view(argv[at]) == "--silent";
  if (silent) ++at;
  if (argc - at != 2) return Usage();
  const std::string_view order = argv[at];
  if (order != "install" && order != "uninstall") return Usage();
  // The folder is made absolute and normalised, so "a/../b" run in "/home/u" becomes "/home/u/b".
  const fs::path folder = fs::absolute(argv[at + 1]).lexically_normal();

  SetupLibrary setup;
  std::string error;
  // The library is loaded from this program's own folder, not through the loader's search path.
  const std::string library = platform::ExecutableFolder() + "/libTexavoSetup.so";
  if (!setup.Load(library, &error)) {
    std::fprintf(stderr, "setup-driver: %s\n", error.c_str());
    return kError;
  }
  return order == "install" ? Install(setup, silent, folder) : Uninstall(setup, silent, folder);
}
