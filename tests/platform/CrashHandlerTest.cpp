/*
 * Starts the helper program with instructions to crash and checks the crash handler's work. The
 * crash should leave exactly one dump in the temp folder, named prefix-8digits-6digits.dmp, with
 * mode 0600, starting with signal lines and containing a backtrace, and the process should still
 * end by its original signal. Run under tracing, the helper writes no dump.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <regex>

#include "TestSupport.h"
#include "platform/KnownFolders.h"
#include "platform/Process.h"

using testsupport::ListFolder;

namespace {

// Lists the dump files in the temp folder whose names begin with the given prefix.
std::vector<std::string> Dumps(const std::string& prefix) {
  std::vector<std::string> found;
  std::regex pattern(prefix + R"(-\d{8}-\d{6}\.dmp)");
  for (const std::string& name : ListFolder(platform::TempFolder()))
    if (std::regex_match(name, pattern)) found.push_back(name);
  return found;
}

}  // namespace

TEST(CrashHandler, CrashWritesOneDumpThenEndsBySignal) {
  struct Case {
    const char* how;
    int signal;
    const char* expected;
  } cases[] = {{"segv", SIGSEGV, "signal: 11 (SIGSEGV)\ncode: 1\naddress: 0x10\n"},
               {"abort", SIGABRT, "signal: 6 (SIGABRT)\n"}};
  for (const Case& c : cases) {
    std::string prefix = std::string("Crash") + c.how;
    int pid = platform::StartProcess(testsupport::HelperPath(), {"crash", prefix, c.how});
    int code = -1;
    ASSERT_TRUE(platform::WaitProcess(pid, 30000, &code));
    // The expected exit code is 128 plus the signal number, for example 139 for SIGSEGV.
    EXPECT_EQ(code, 128 + c.signal) << c.how;

    std::vector<std::string> dumps = Dumps(prefix);
    ASSERT_EQ(dumps.size(), 1u) << c.how;
    std::string path = platform::TempFolder() + "/" + dumps[0];
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string text = testsupport::ReadFile(path);
    // rfind at position 0 is a prefix test: the dump must begin with the expected lines.
    EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
    EXPECT_NE(text.find("backtrace:\n"), std::string::npos);
    EXPECT_NE(text.find("platform_helper("), std::string::npos) << "frames of the program";
  }
}

TEST(CrashHandler, WritesNothingWhileTraced) {
  int status = testsupport::RunHelperTraced({"crash", "Traced", "segv"});
  // A status of -1 means tracing could not be set up, so the test is skipped.
  if (status == -1) GTEST_SKIP() << "ptrace is not permitted here";
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_TRUE(Dumps("Traced").empty());
}
