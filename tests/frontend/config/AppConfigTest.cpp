/*
 * Checks how AppConfig::LoadConfig reads base64-encoded values from two Config.ini files (the
 * program folder's and the package's under the data root), falls back to its defaults on missing
 * or bad values while logging the bad ones, takes the server memory limit from the environment
 * when it is a number, and creates its data folders only when a getter asks for them.
 */
#include <gtest/gtest.h>

#include "config/AppConfig.h"
#include "support/IsolatedEnvironment.h"
#include "utility/Encode.h"

namespace fs = std::filesystem;
using texavo::AppConfig;

namespace {

// The program folder is the test executable's own folder (a build folder of
// its own, its tests serialised by CTest), so the installed "Config.ini" and
// "log.dll" are real files beside a real executable.
class ProgramFolderTest : public texavo::testing::IsolatedEnvironment {
 protected:
  void SetUp() override {
    IsolatedEnvironment::SetUp();
    programFolder_ = AppConfig::Instance().ProgramFolder();
    // Leftovers from an earlier test are removed first, so LoadConfig sees only what this test
    // writes; the program folder is a real build folder shared by every test run there.
    RemoveProgramFiles();
  }
  void TearDown() override {
    RemoveProgramFiles();
    IsolatedEnvironment::TearDown();
  }
  void RemoveProgramFiles() {
    fs::remove(programFolder_ / "Config.ini");
    fs::remove(programFolder_ / "log.dll");
  }
  static std::string ConfigText(const std::string& key, const std::string& value) {
    return "[Config]\n" + key + "=" + value + "\n";
  }
  // The package's own Config.ini sits under the data root, in the kHome folder, then the server
  // folder; the port is read from this file and sdcount from the program folder's.
  fs::path PackageIni() const { return root_ / "data" / kHome / "Lumra OrrenPDF" / "Config.ini"; }

  static constexpr char kHome[] = "C5A1C358-E1A2-9D28-3C96-83D8944250CD";
  fs::path programFolder_;
};

TEST_F(ProgramFolderTest, WithoutPairingFilesTheDefaultsApply) {
  AppConfig& config = AppConfig::Instance();
  config.LoadConfig();
  // Neither ini file exists here, so these are the values LoadConfig falls back to.
  EXPECT_EQ(config.sdCount, 233);
  EXPECT_EQ(config.port, 17920);
  // Decoded "main" and "local" differ, so a fresh machine unpacks the server.
  EXPECT_NE(config.sdVersion, config.sfnVersion);
  const std::string home = (root_ / "data" / kHome).string();
  EXPECT_EQ(config.sfnHome, home);
  EXPECT_EQ(config.serverFolder, home + "/Lumra OrrenPDF/");
  EXPECT_EQ(config.sdPath, home + "/Lumra OrrenPDF/plugins/sd");
}

TEST_F(ProgramFolderTest, VersionsAreDecodedAndCompareEqualWhenPaired) {
  // The stored value ends in CRLF; the decoded version must come out without it, equal to the
  // package's value encoded by the same encoder.
  WriteFile(programFolder_ / "Config.ini", ConfigText("sdversion", "MS4yLjM=\r\n"));  // "1.2.3"
  WriteFile(PackageIni(), ConfigText("sfnversion", QC_ENCODE::encode_base64("1.2.3")));
  AppConfig& config = AppConfig::Instance();
  config.LoadConfig();
  EXPECT_EQ(config.sdVersion, "1.2.3");
  EXPECT_EQ(config.sfnVersion, "1.2.3");
}

// A number is read as strtol does; a value that is not an int falls back to
// the default and says so in the log.
TEST_F(ProgramFolderTest, PortAndCountAreReadAsNumbersOrFallBack) {
  // stored is the text written to the file as it stands; logged says whether the key's name must
  // appear on stderr. " 42abc" yields 42 as strtol would (leading space skipped, trailing text
  // ignored) with no log line, the row with a space inside the encoded text must give the same
  // 18000 as the plain encoding, an empty value falls back without logging, and "abc", a number
  // too big for an int and undecodable text fall back and log.
  const struct {
    const char* key;
    std::string stored;
    int expected;
    bool logged;
  } cases[] = {
      {"port", QC_ENCODE::encode_base64("18000"), 18000, false},
      {"port", "MTgw MDA=", 18000, false},
      {"port", "", 17920, false},
      {"port", QC_ENCODE::encode_base64(" 42abc"), 42, false},
      {"port", QC_ENCODE::encode_base64("abc"), 17920, true},
      {"port", QC_ENCODE::encode_base64("99999999999"), 17920, true},
      {"port", "!!!", 17920, true},
      {"sdcount", QC_ENCODE::encode_base64("12"), 12, false},
      {"sdcount", QC_ENCODE::encode_base64("-"), 233, true},
  };
  AppConfig& config = AppConfig::Instance();
  for (const auto& c : cases) {
    const bool isPort = std::string(c.key) == "port";
    // Each case overwrites the whole file, so no key is left over from the previous case and
    // LoadConfig rereads from scratch.
    WriteFile(isPort ? PackageIni() : programFolder_ / "Config.ini", ConfigText(c.key, c.stored));
    ::testing::internal::CaptureStderr();
    config.LoadConfig();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(isPort ? config.port : config.sdCount, c.expected) << c.key << "=" << c.stored;
    EXPECT_EQ(log.find(c.key) != std::string::npos, c.logged) << c.stored << ": " << log;
  }
}

TEST_F(ProgramFolderTest, MemoryLimitComesFromTheEnvironmentWhenValid) {
  AppConfig& config = AppConfig::Instance();
  // The instance lives across tests, so a known value is set first and put back at the end; "oops"
  // must leave it unchanged and "1000" must replace it.
  config.serverMemoryLimitKB = 512000;
  SetVariable("TEXAVO_SERVER_MEMORY_LIMIT_KB", "oops");
  config.LoadConfig();
  EXPECT_EQ(config.serverMemoryLimitKB, 512000);
  SetVariable("TEXAVO_SERVER_MEMORY_LIMIT_KB", "1000");
  config.LoadConfig();
  EXPECT_EQ(config.serverMemoryLimitKB, 1000);
  config.serverMemoryLimitKB = 512000;
}

TEST_F(ProgramFolderTest, FoldersAreCreatedWhenAskedFor) {
  const AppConfig& config = AppConfig::Instance();
  const std::string appData = (root_ / "data" / "Lumra Software" / "LumraTexavo").string() + "/";
  // Nothing exists before the getters run; SettingsFile and UpdateFolder create their folders as a
  // side effect of being called.
  EXPECT_FALSE(fs::exists(appData));
  EXPECT_EQ(config.SettingsFile(), appData + "Setting/Config.ini");
  EXPECT_TRUE(fs::is_directory(appData + "Setting"));
  EXPECT_EQ(config.UpdateFolder(), appData + "Update/");
  EXPECT_TRUE(fs::is_directory(appData + "Update"));
  EXPECT_EQ(config.PictureCacheFolder(), appData + "Icon/");
}

TEST(FileVersion, OfTheRunningProgramAndOfAMissingFile) {
  EXPECT_EQ(AppConfig::Instance().ApplicationVersion(), "1.2.3.4");
  EXPECT_EQ(texavo::GetFileVersion("/nonexistent/file"), "");
}

}  // namespace
