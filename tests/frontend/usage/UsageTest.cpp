// Machine identity, agent code, usage reports through the real reporter, the
// desktop launcher and the main window's message box.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "config/AppConfig.h"
#include "config/MainWindowLink.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"
#include "usage/Usage.h"
#include "utility/Encode.h"

namespace texavo {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The version that appears twice in each expected usage record.
constexpr char kProbeVersion[] = "3.1.4.1";

TEST(MachineUuidTest, IsTrimmedWithSignsReplacedAndSpacesRemoved) {
  const std::pair<const char*, const char*> cases[] = {
      {"ab+cd/ef ", "abpl_cdvi_ef"},
      {"  a b+/ ", "abpl_vi_"},
      {"", ""},
  };
  // '+' becomes "pl_", '/' becomes "vi_", and spaces are removed everywhere, not only at the ends:
  // "  a b+/ " gives "ab" followed by "pl_vi_".
  for (const auto& [raw, expected] : cases) EXPECT_EQ(NormalizeMachineUuid(raw), expected) << raw;
}

// Bytes divided by 1024 with two decimals: 1536 / 1024 = 1.5, written "1.50".
TEST(UsageSizeTest, IsKilobytesWithTwoDecimals) {
  EXPECT_EQ(FormatUsageSize(2048), "2.00");
  EXPECT_EQ(FormatUsageSize(1536), "1.50");
  EXPECT_EQ(FormatUsageSize(0), "0.00");
}

// The probe runs from a program folder whose name needs quoting everywhere.
class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name mixes $, double quotes and %, each special in shell or launcher text, so any step
    // that quotes the path wrongly shows up.
    program = env.MakeFolder("prog $x \"q\" 50%");
    test::CopyExecutable(test::BinFolder() + "/usage_probe", program + "/usage_probe");
  }

  // Removes the old result first, so a probe that fails to write cannot pass on a stale file; the
  // result path goes first, as the probe reads it.
  std::string Probe(const std::vector<std::string>& args) {
    const std::string out = env.root() + "/probe-result";
    fs::remove(out);
    std::vector<std::string> all{out};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(test::Run(program + "/usage_probe", all), 0);
    return test::ReadFile(out);
  }

  void WriteAgent(const std::string& value) {
    platform::IniFile::Write(program + "/Config.ini", "Config", "ag", value);
  }

  std::string UsageLog() const {
    return test::ReadFile(env.root() + "/home/.local/share/Lumra Software/LumraTexavo/usage.log");
  }

  test::ScopedEnvironment env;
  std::string program;
};

TEST_F(ProgramFolderTest, AgentCodeComesFromTheProgramFoldersConfigIni) {
  // Without Config.ini, and then with one that lacks the ag key, the agent code is a fixed message
  // instead of an empty string.
  EXPECT_EQ(Probe({"agent"}), "config-ini-path-not-exist!");
  platform::IniFile::Write(program + "/Config.ini", "Config", "sdcount", "Mw==");
  EXPECT_EQ(Probe({"agent"}), "config-ini-path-exist!");
  WriteAgent(QC_ENCODE::encode_base64(" a g 7 "));
  // The stored value is base64, and spaces are removed after decoding, so " a g 7 " yields "ag7".
  EXPECT_EQ(Probe({"agent"}), "ag7");
}

TEST_F(ProgramFolderTest, ReporterReceivesTheExactRecordAndNothingRunsFromIt) {
  // Reported before the reporter program is copied into the folder.
  EXPECT_EQ(Probe({"report", "103", "", "a.pdf", "2.00", "fail"}), "reported");
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(fs::exists(env.root() + "/home/.local/share/Lumra Software"))
      << "nothing may start without the reporter";

  test::CopyExecutable(test::BinFolder() + "/Velqar", program + "/Velqar");
  WriteAgent(QC_ENCODE::encode_base64("ch01"));
  std::string uuid = ReadMachineUuid();
  // Falls back to "uuid" when no machine id can be read.
  if (uuid.empty()) uuid = "uuid";
  // After the code come the agent, machine id, version, a fixed product field, an empty field and
  // the version again.
  const std::string fixed =
      "|ch01|" + uuid + "|" + kProbeVersion + "|texavo_lumra||" + kProbeVersion;
  const std::string root = env.root();
  const std::vector<std::string> names = {
      "report 1.pdf",
      "a\"; touch " + root + "/pwned1; \".pdf",
      "$(touch " + root + "/pwned2).pdf",
      "`touch " + root + "/pwned3`.pdf",
  };
  std::string expected;
  for (const std::string& name : names) {
    // The name is padded with spaces, which the record trims; for code 103 the third argument is
    // dropped.
    Probe({"report", "103", "ignored", " " + name + " ", FormatUsageSize(2048), "fail"});
    expected += "\"103|" + fixed + "|" + name + "|2.00|fail\"\n";
  }
  // Code 102 leaves no line in the log, and code 101 puts its second argument right after the
  // code.
  Probe({"report", "102", "100001", "", "", ""});
  Probe({"report", "101", "100001", "", "", ""});
  expected += "\"101|100001" + fixed + "\"\n";

  // Waits until the log holds at least the expected bytes, then pauses so that any extra line
  // still on its way also fails the comparison.
  ASSERT_TRUE(test::WaitFor([&] { return UsageLog().size() >= expected.size(); }, 20s));
  std::this_thread::sleep_for(300ms);
  // Reporters run on their own, so lines may land in any order.
  const auto sorted = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_EQ(sorted(UsageLog()), sorted(expected));
  // Names holding shell syntax must appear only as text; none of the commands in them may have
  // run.
  for (const char* file : {"/pwned1", "/pwned2", "/pwned3"}) {
    EXPECT_FALSE(fs::exists(root + file)) << file;
  }
}

TEST_F(ProgramFolderTest, DesktopLauncherStartsTheProgramFromItsFolder) {
  // Skipped when a system-wide launcher of that name is installed.
  if (fs::exists("/usr/share/applications/LumraTexavo.desktop")) GTEST_SKIP();
  ASSERT_EQ(Probe({"shortcut"}), "1");
  const std::string launcher = env.root() + "/home/Desktop/LumraTexavo.desktop";
  const std::string text = test::ReadFile(launcher);
  // Inside the quoted Exec value each $ and " is preceded by two backslashes and % is doubled,
  // while Path holds the folder unescaped.
  const std::string escaped = "prog \\\\$x \\\\\"q\\\\\" 50%%";
  EXPECT_NE(text.find("\nExec=\"" + env.root() + "/" + escaped + "/Texavo\"\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nPath=" + program + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(launcher.c_str(), &st), 0);
  // rwx for the owner and r-x for everyone else.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// Takes ownership of lParam as a string, copies its text and frees it.
class RecordingWindow : public MainWindowLink {
 public:
  intptr_t Send(unsigned message, uintptr_t, intptr_t lParam) override {
    messages.push_back(message);
    std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
    texts.push_back(*text);
    return 0;
  }
  void Post(unsigned, uintptr_t, intptr_t) override {}
  std::vector<unsigned> messages;
  std::vector<std::string> texts;
};

TEST(ShowMessageTest, SendsAnOwnedCopyToTheMainWindow) {
  AppConfig& config = AppConfig::Instance();
  config.mainWindow = nullptr;
  ShowMessageOnMainWindow("no window yet");  // dropped, nothing to free
  RecordingWindow window;
  config.mainWindow = &window;
  // Non-ASCII text checks that the bytes arrive unchanged.
  ShowMessageOnMainWindow("转换失败");
  config.mainWindow = nullptr;
  EXPECT_EQ(window.messages, std::vector<unsigned>{WM_SHOW_MESSAGE});
  EXPECT_EQ(window.texts, std::vector<std::string>{"转换失败"});
}

}  // namespace
}  // namespace texavo
