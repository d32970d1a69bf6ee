/*
 * Tests the path helpers on real files in a fresh temporary root: telling files from folders,
 * reading sizes, creating folders, and deleting files and whole trees without following links. It
 * also checks that the work path is the running executable's folder and that a registry-style
 * string lookup reads an INI file under the isolated config folder, where the key path is the
 * section and the value name is the key.
 */
#include <gtest/gtest.h>

#include "platform/KnownFolders.h"
#include "support/IsolatedEnvironment.h"
#include "utility/CheckPath.h"
#include "utility/Register.h"

namespace fs = std::filesystem;

namespace {

class CheckPath : public texavo::testing::IsolatedEnvironment {};

TEST_F(CheckPath, FilesAndFoldersAreToldApart) {
  const fs::path file = root_ / "f.txt";
  WriteFile(file, "12345");
  // Starts at 99 so the checks show the size is always written, and is 0 on failure.
  uint64_t size = 99;
  EXPECT_TRUE(QC_CHECKPATH::QC_FileExist(file));
  EXPECT_FALSE(QC_CHECKPATH::QC_DirectoryExist(file));
  EXPECT_EQ(QC_CHECKPATH::QC_GetFileSize(file, &size), 0);
  EXPECT_EQ(size, 5u);

  EXPECT_FALSE(QC_CHECKPATH::QC_FileExist(root_));
  EXPECT_TRUE(QC_CHECKPATH::QC_DirectoryExist(root_));
  // A folder has no file size: the call fails and sets the size to 0.
  EXPECT_NE(QC_CHECKPATH::QC_GetFileSize(root_, &size), 0);
  EXPECT_EQ(size, 0u);
  // Deleting a file refuses a folder and leaves it in place.
  EXPECT_FALSE(QC_CHECKPATH::QC_DeleteFile(root_));
  EXPECT_TRUE(fs::is_directory(root_));

  EXPECT_FALSE(QC_CHECKPATH::QC_FileExist(root_ / "missing"));
  EXPECT_NE(QC_CHECKPATH::QC_GetFileSize(root_ / "missing", &size), 0);
  EXPECT_TRUE(QC_CHECKPATH::QC_DeleteFile(file));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(CheckPath, CreateDirectoryNeedsItsParentAndAcceptsAnExistingFolder) {
  EXPECT_TRUE(QC_CHECKPATH::QC_CreateDirectory(root_ / "one"));
  // Creating an existing folder again succeeds; a missing parent or a file in the way fails.
  EXPECT_TRUE(QC_CHECKPATH::QC_CreateDirectory(root_ / "one"));
  EXPECT_FALSE(QC_CHECKPATH::QC_CreateDirectory(root_ / "missing" / "two"));
  WriteFile(root_ / "file", "x");
  EXPECT_FALSE(QC_CHECKPATH::QC_CreateDirectory(root_ / "file"));
}

TEST_F(CheckPath, DeleteDirectoryRemovesTheTreeButNotWhatLinksPointAt) {
  const fs::path outside = root_ / "outside";
  WriteFile(outside / "keep.txt", "keep");
  const fs::path tree = root_ / "tree";
  WriteFile(tree / "a" / "b" / "c.txt", "c");
  // The link inside the tree leads outside it, so deleting the tree must remove the link but not
  // the files it points at.
  fs::create_directory_symlink(outside, tree / "a" / "link");
  EXPECT_TRUE(QC_CHECKPATH::QC_DeleteDirectory(tree));
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST(WorkPath, IsTheFolderOfTheRunningExecutable) {
  EXPECT_EQ(QC_CHECKPATH::GetWorkPath(), fs::read_symlink("/proc/self/exe").parent_path());
}

class Registry : public texavo::testing::IsolatedEnvironment {};

TEST_F(Registry, ReadsAStringValueAndReportsAMissingOne) {
  // Lives under XDG_CONFIG_HOME, which the fixture set to root_/config.
  WriteFile(root_ / "config" / "Lumra Software" / "registry.ini",
            "[Software\\Lumra Software]\nUUID=ab+cd/ef\n");
  std::string value;
  EXPECT_EQ(QC_REGISTER::RegGetStringW(platform::RegistryRoot::CurrentUser,
                                       "Software\\Lumra Software", "UUID", &value),
            QC_REGISTER::kRegOk);
  // Returned exactly as stored, without the machine-id normalization.
  EXPECT_EQ(value, "ab+cd/ef");
  EXPECT_NE(QC_REGISTER::RegGetStringW(platform::RegistryRoot::CurrentUser,
                                       "Software\\Lumra Software", "Missing", &value),
            QC_REGISTER::kRegOk);
  // A failed read leaves the output empty.
  EXPECT_EQ(value, "");
}

}  // namespace
