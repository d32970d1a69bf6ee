/*
 * Checks that the folder functions derive their paths from the variables test_main points into the
 * test root, that the runtime folder is made with mode 0700 and refused when a symlink stands in
 * its place, how the desktop folder is chosen, and which characters SafeName replaces.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "TestSupport.h"
#include "platform/KnownFolders.h"

using namespace platform;

TEST(KnownFolders, FollowTheEnvironment) {
  const std::string root = testsupport::TestRoot();
  EXPECT_EQ(AppDataFolder(), root + "/XDG_DATA_HOME");
  EXPECT_EQ(ConfigFolder(), root + "/XDG_CONFIG_HOME");
  EXPECT_EQ(TempFolder(), root + "/TMPDIR");
  EXPECT_EQ(RuntimeFolder(), root + "/XDG_RUNTIME_DIR/texavo");
  struct stat st {};
  ASSERT_EQ(stat(RuntimeFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ExecutableFolder() + "/platform_tests", ExecutablePath());

  EXPECT_EQ(DesktopFolder(), root + "/HOME/Desktop");
  mkdir((root + "/XDG_CONFIG_HOME").c_str(), 0700);
  testsupport::WriteFile(
      root + "/XDG_CONFIG_HOME/user-dirs.dirs",
      "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  // The XDG_DESKTOP_DIR line of user-dirs.dirs, with $HOME expanded, overrides the HOME/Desktop
  // fallback; other lines and comments are skipped.
  EXPECT_EQ(DesktopFolder(), root + "/HOME/Schreibtisch");
  setenv("XDG_DESKTOP_DIR", "/elsewhere/desk/", 1);
  // The environment variable beats the file, and its trailing slash is dropped.
  EXPECT_EQ(DesktopFolder(), "/elsewhere/desk");
  unsetenv("XDG_DESKTOP_DIR");
}

TEST(KnownFolders, RuntimeFolderOfAnotherOwnerIsRefused) {
  // A link planted where the folder should be must not be followed.
  const std::string runtime = testsupport::TestRoot() + "/planted";
  mkdir(runtime.c_str(), 0700);
  mkdir((runtime + "/target").c_str(), 0700);
  ASSERT_EQ(symlink("target", (runtime + "/texavo").c_str()), 0);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(RuntimeFolder(), "");
  // Restores the variable so later tests see the usual runtime folder.
  setenv("XDG_RUNTIME_DIR", (testsupport::TestRoot() + "/XDG_RUNTIME_DIR").c_str(), 1);
}

TEST(KnownFolders, SafeNameKeepsOnlyPortableCharacters) {
  EXPECT_EQ(SafeName("{fp52ipz3799179-hzuk09k6960819IZTQST-UOVC}"),
            "{fp52ipz3799179-hzuk09k6960819IZTQST-UOVC}");
  // Space, both slashes, the colon and each of the two bytes of 'ä' become '_', which is why one
  // letter yields two; dots are kept.
  EXPECT_EQ(SafeName("a b/c\\..:ä"), "a_b_c_..___");
}
