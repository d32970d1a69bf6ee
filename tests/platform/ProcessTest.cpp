/*
 * Drives the Process functions against the platform_helper program. StartProcess must pass
 * arguments without a shell and keep descriptors lacking close-on-exec out of the child;
 * WaitProcess reports exit codes and times out; FindProcessesByName matches the whole name;
 * WorkingSetKB reads a child's resident memory; TerminateProcess kills and reaps;
 * IsDebuggerAttached is checked with and without a tracer.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "TestSupport.h"
#include "platform/Process.h"

using namespace platform;
using testsupport::HelperPath;
using testsupport::HelperProcess;
using testsupport::WaitUntil;

namespace {
bool Contains(const std::vector<int>& pids, int pid) {
  return std::find(pids.begin(), pids.end(), pid) != pids.end();
}
}  // namespace

TEST(Process, StartsWithArgumentVectorAndReportsExitCode) {
  // Shell syntax in arguments stays plain text.
  std::string out = testsupport::TestRoot() + "/args.txt";
  // The empty last argument still reaches the child, which writes it as a blank line.
  int pid = StartProcess(HelperPath(), {"args", out, "a b; touch x", "$(id)", "*", ""});
  ASSERT_GT(pid, 0);
  int code = -1;
  ASSERT_TRUE(WaitProcess(pid, -1, &code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testsupport::ReadFile(out), "a b; touch x\n$(id)\n*\n\n");

  // Descriptors without close-on-exec stay ours (a socket, a lock).
  int file = open(out.c_str(), O_RDONLY);
  // F_DUPFD gives a copy with close-on-exec cleared, at a number at or above 200.
  int leaked = fcntl(file, F_DUPFD, 200);  // a number the child will not reuse
  close(file);
  ASSERT_GE(leaked, 200);
  std::string fds = testsupport::TestRoot() + "/fds.txt";
  pid = StartProcess(HelperPath(), {"fds", fds});
  ASSERT_TRUE(WaitProcess(pid, 10000));
  close(leaked);
  EXPECT_EQ(testsupport::ReadFile(fds).find(" " + std::to_string(leaked) + " "), std::string::npos)
      << testsupport::ReadFile(fds);

  pid = StartProcess(HelperPath(), {"exit", "7"});
  ASSERT_TRUE(WaitProcess(pid, 10000, &code));
  EXPECT_EQ(code, 7);

  // Both a missing absolute path and a bare name looked up on PATH must fail at once with -1.
  EXPECT_EQ(StartProcess(testsupport::TestRoot() + "/no-such-program", {}), -1);
  EXPECT_EQ(StartProcess("no-such-program-on-path", {}), -1);
}

TEST(Process, WaitTimesOutThenTerminateEndsAndReapsIt) {
  HelperProcess child({"touch-mb", "32"});
  ASSERT_GT(child.pid(), 0);
  EXPECT_FALSE(WaitProcess(child.pid(), 100));

  EXPECT_TRUE(Contains(FindProcessesByName("platform_helper"), child.pid()));
  // A prefix of the program name does not match.
  EXPECT_FALSE(Contains(FindProcessesByName("platform_help"), child.pid()));
  // 32 MB is 32768 KB; the wait is needed because the child touches its memory after it starts.
  EXPECT_TRUE(WaitUntil([&] { return WorkingSetKB(child.pid()) >= 32 * 1024; }))
      << WorkingSetKB(child.pid());

  ASSERT_TRUE(TerminateProcess(child.pid()));
  // Gone at once, not left as a zombie that still looks like a running program.
  EXPECT_FALSE(Contains(FindProcessesByName("platform_helper"), child.pid()));
  // -1 shows the process is already reaped, so no zombie remains to be measured.
  EXPECT_EQ(WorkingSetKB(child.pid()), -1);
  int code = -1;
  EXPECT_TRUE(WaitProcess(child.pid(), 1000, &code));
  // A child killed by a signal reports 128 plus the signal number as its code.
  EXPECT_EQ(code, 128 + SIGKILL);
}

TEST(Process, DebuggerAttachedOnlyWhenTraced) {
  int pid = StartProcess(HelperPath(), {"debugger"});
  int code = -1;
  ASSERT_TRUE(WaitProcess(pid, 10000, &code));
  EXPECT_EQ(code, 0);

  int status = testsupport::RunHelperTraced({"debugger"});
  if (status == -1) GTEST_SKIP() << "ptrace is not permitted here";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}
