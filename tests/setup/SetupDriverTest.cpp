// setup-driver, the installer host, run as a program: a silent installation
// copies the build's program files into the chosen folder, writes the desktop
// launcher and the installation's date; the uninstallation takes exactly
// that away again and leaves the user's own files.
#include <gtest/gtest.h>

#include <QByteArray>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BuildEnvironment.h"
#include "GuiTestSupport.h"
#include "InstallDays.h"
#include "platform/KnownFolders.h"
#include "platform/Process.h"

namespace fs = std::filesystem;

namespace {

// These are the program files a silent install copies from the driver's own folder, and that an
// uninstall removes again.
const char* const kPayload[] = {"Texavo", "texavo-convert", "Velqar", "orrenPDF.qzip",
                                "Config.ini"};

// This starts the driver named by TEXAVO_SETUP_DRIVER and waits up to 60000 ms for it. A wait that
// does not finish fails the test.
int RunDriver(const std::vector<std::string>& args) {
  const int pid =
      platform::StartProcess(qEnvironmentVariable("TEXAVO_SETUP_DRIVER").toStdString(), args);
  int code = -1;
  EXPECT_TRUE(platform::WaitProcess(pid, 60000, &code));
  return code;
}

// The whole file is read as bytes. A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SetupDriver : public ::testing::Test {
 protected:
  // HOME is read only after the private environment is in place, so install folders and the
  // desktop launcher land inside it.
  void SetUp() override {
    setuptest::UseBuildEnvironment();
    texavo::test::UsePrivateEnvironment();
    home_ = qEnvironmentVariable("HOME").toStdString();
    // The payload sizes are compared against the copies beside the driver.
    bin_ = fs::path(qEnvironmentVariable("TEXAVO_SETUP_DRIVER").toStdString()).parent_path();
  }
  fs::path home_;
  fs::path bin_;
};

TEST_F(SetupDriver, SilentInstallThenUninstallLeavesOnlyTheUsersFiles) {
  const fs::path folder = home_ / "Programs" / "TexavoPDF";
  ASSERT_EQ(RunDriver({"--silent", "install", folder.string()}), 0);
  for (const char* name : kPayload) {
    ASSERT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_EQ(fs::file_size(folder / name), fs::file_size(bin_ / name)) << name;
  }
  EXPECT_NE(fs::status(folder / "Texavo").permissions() & fs::perms::owner_exec, fs::perms::none);
  // The installation's date is written as the eight digits of TodayText.
  EXPECT_NE(ReadFile(folder / "Setup.ini").find("InstallDate=" + setupui::TodayText()),
            std::string::npos);
  const fs::path launcher = fs::path(platform::DesktopFolder()) / "texavo.desktop";
  const std::string launcherText = ReadFile(launcher);
  // The launcher quotes the installed program's path and passes files through %F.
  EXPECT_NE(launcherText.find("Exec=\"" + (folder / "Texavo").string() + "\" %F"),
            std::string::npos)
      << launcherText;

  // A file the installer did not write must survive the uninstall.
  std::ofstream(folder / "notes.txt") << "the user's own";
  ASSERT_EQ(RunDriver({"--silent", "uninstall", folder.string()}), 0);
  for (const char* name : kPayload) EXPECT_FALSE(fs::exists(folder / name)) << name;
  EXPECT_FALSE(fs::exists(folder / "Setup.ini"));
  EXPECT_FALSE(fs::exists(launcher));
  EXPECT_EQ(ReadFile(folder / "notes.txt"), "the user's own");
}

// The second install rewrites the shared launcher to point at its own folder. Uninstalling the
// first leaves that launcher alone and removes the first folder, which is then empty.
TEST_F(SetupDriver, UninstallLeavesAnotherInstallationsLauncherAndRemovesAnEmptyFolder) {
  const fs::path first = home_ / "a" / "TexavoPDF";
  const fs::path second = home_ / "b" / "TexavoPDF";
  ASSERT_EQ(RunDriver({"--silent", "install", first.string()}), 0);
  ASSERT_EQ(RunDriver({"--silent", "install", second.string()}), 0);  // its launcher wins
  ASSERT_EQ(RunDriver({"--silent", "uninstall", first.string()}), 0);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(fs::path(platform::DesktopFolder()) / "texavo.desktop"));
  EXPECT_TRUE(fs::exists(second / "Texavo"));
}

// A missing --silent or folder, and an unknown verb, both end with exit code 3.
TEST_F(SetupDriver, WrongUsageIsAnError) {
  EXPECT_EQ(RunDriver({"install"}), 3);
  EXPECT_EQ(RunDriver({"--silent", "remove", (home_ / "x").string()}), 3);
}

}  // namespace
