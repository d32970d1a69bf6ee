/*
 * Checks IniFile reading and writing against one sample file, and Registry's mapping of a root
 * onto an ini file under the config folder. Read is expected to match section and key names
 * without regard to case, trim values, drop surrounding quotes and fall back to a trimmed default.
 * Write is expected to rewrite the first matching entry in place, add new keys at the end of their
 * section and new sections at the end of the file, keep the file's mode and line endings, and
 * leave no temporary file behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/Registry.h"

using platform::IniFile;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The leading bytes, the line before any section, the spaced '[ Update ]' header and the line
// without '=' test what Read skips or trims; 'port' and '[config]' each appear twice so that only
// the first of each counts.
const char kSample[] =
    "\xEF\xBB\xBF"
    "top=before any section\r\n"
    "[Config]\r\n"
    "  Port =  MTc5MjA=  \r\n"
    "quoted=\"  spaced  \"\r\n"
    "empty=\r\n"
    "noequals\r\n"
    "port=second wins never\r\n"
    "\r\n"
    "[ Update ]\r\n"
    "url=http://a/b?x=1\r\n"
    "[config]\r\n"
    "late=duplicate section is ignored\r\n";

}  // namespace

TEST(IniFile, ReadFollowsPrivateProfileRules) {
  std::string path = testsupport::TestRoot() + "/sample.ini";
  WriteFile(path, kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
  } cases[] = {
      {"Config", "port", "x", "MTc5MjA="},       // key case, trimmed
      {"CONFIG", "PORT", "x", "MTc5MjA="},       // section case
      {"Config", "quoted", "x", "  spaced  "},   // quotes removed, inside kept
      {"Config", "empty", "x", ""},              // present but empty
      {"Config", "noequals", "x", "x"},          // not an entry
      {"Config", "late", "x", "x"},              // first section only
      {"Config", "top", "x", "x"},               // lines before a section
      {"Update", "url", "x", "http://a/b?x=1"},  // '=' inside the value
      {"Missing", "url", "dflt  ", "dflt"},      // default, trimmed
      {"Update", "missing", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniFile::Read(path, c.section, c.key, c.def), c.expected)
        << "[" << c.section << "] " << c.key;
  }
  // A missing file behaves like a missing key: the default comes back.
  EXPECT_EQ(IniFile::Read(path + ".none", "Config", "port", "17920"), "17920");
}

TEST(IniFile, WriteReplacesInPlaceKeepsOtherLinesAndCreatesWhatIsMissing) {
  std::string folder = testsupport::TestRoot() + "/ini-write";
  // A folder of its own lets ListFolder prove that only write.ini is left after the writes.
  mkdir(folder.c_str(), 0700);
  std::string path = folder + "/write.ini";
  WriteFile(path, kSample);
  // A mode other than the default shows that Write keeps the file's permissions.
  chmod(path.c_str(), 0640);
  // Section and key match without case, but the rewritten line takes the caller's spelling 'PORT'
  // and loses the original padding, while the section header keeps its own spelling.
  ASSERT_TRUE(IniFile::Write(path, "config", "PORT", "NEW"));
  // The new key lands after the section's last entry and before the blank line that precedes '[
  // Update ]', with the file's CRLF ending.
  ASSERT_TRUE(IniFile::Write(path, "Config", "added", "1"));
  ASSERT_TRUE(IniFile::Write(path, "Fresh", "k", "v"));
  EXPECT_EQ(ReadFile(path),
            "\xEF\xBB\xBF"
            "top=before any section\r\n"
            "[Config]\r\n"
            "PORT=NEW\r\n"
            "quoted=\"  spaced  \"\r\n"
            "empty=\r\n"
            "noequals\r\n"
            "port=second wins never\r\n"
            "added=1\r\n"
            "\r\n"
            "[ Update ]\r\n"
            "url=http://a/b?x=1\r\n"
            "[config]\r\n"
            "late=duplicate section is ignored\r\n"
            "[Fresh]\r\n"
            "k=v\r\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(testsupport::ListFolder(folder).size(), 1u) << "no temporary left";

  std::string created = testsupport::TestRoot() + "/created.ini";
  // A file that does not exist yet is created with LF endings and no leading bytes.
  ASSERT_TRUE(IniFile::Write(created, "Settings", "sdcount", "MjMz"));
  EXPECT_EQ(ReadFile(created), "[Settings]\nsdcount=MjMz\n");

  // Line breaks would add entries or sections of their own.
  EXPECT_FALSE(IniFile::Write(created, "Settings", "k", "v\n[Other]\nx=y"));
  // A key holding '=' and a section holding ']' would change how the line parses back, so both are
  // refused.
  EXPECT_FALSE(IniFile::Write(created, "Settings", "a=b", "v"));
  EXPECT_FALSE(IniFile::Write(created, "Sec]tion", "k", "v"));
  EXPECT_FALSE(IniFile::Write(testsupport::TestRoot() + "/no/folder.ini", "S", "k", "v"));
  // None of the four refused writes touched the file.
  EXPECT_EQ(ReadFile(created), "[Settings]\nsdcount=MjMz\n");
}

TEST(Registry, ReadsCurrentUserFileUnderConfigFolder) {
  using platform::Registry;
  using platform::RegistryRoot;
  std::string file = Registry::FileOf(RegistryRoot::CurrentUser);
  // The current user root maps to registry.ini in a vendor folder under ConfigFolder; the folder
  // is created here because the test writes the file itself.
  EXPECT_EQ(file, platform::ConfigFolder() + "/Lumra Software/registry.ini");
  mkdir((platform::ConfigFolder() + "/Lumra Software").c_str(), 0700);
  WriteFile(file, "[SOFTWARE\\Microsoft\\Cryptography]\nMachineGuid = abc-123\n");
  std::string value = "unchanged";
  // The key path matches the section name and the value name matches the key, both without regard
  // to case, and spaces around '=' are trimmed.
  EXPECT_TRUE(Registry::ReadString(RegistryRoot::CurrentUser, "software\\microsoft\\cryptography",
                                   "machineguid", &value));
  EXPECT_EQ(value, "abc-123");
  value = "unchanged";
  EXPECT_FALSE(Registry::ReadString(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\Cryptography",
                                    "Missing", &value));
  // On a miss ReadString returns false and leaves the output string as it was.
  EXPECT_EQ(value, "unchanged");
}
