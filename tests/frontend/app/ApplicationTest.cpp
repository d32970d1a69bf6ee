// The front end's start-up as both front ends use it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/Application.h"
#include "config/AppConfig.h"
#include "platform/NamedMutex.h"
#include "protocol/Contract.h"
#include "support/IsolatedEnvironment.h"

namespace texavo {
namespace {

class ApplicationTest : public testing::IsolatedEnvironment {};

// The window program hands its command line to a running front end; it must
// learn of one from Initialize.
TEST_F(ApplicationTest, InitializeTellsWhetherAnotherFrontEndRuns) {
  {
    Application app(nullptr);
    EXPECT_EQ(app.Initialize(), Application::Instance::kFirst);
    EXPECT_TRUE(platform::NamedMutex::Exists(protocol::kFrontEndMutex));
  }
  EXPECT_FALSE(platform::NamedMutex::Exists(protocol::kFrontEndMutex));

  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {  // another front end: holds the mutex until told to go
    bool existed = false;
    const auto held = platform::NamedMutex::Create(protocol::kFrontEndMutex, &existed);
    char byte = held ? 1 : 0;
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 1);
  {
    Application app(nullptr);
    EXPECT_EQ(app.Initialize(), Application::Instance::kOtherRuns);
  }
  (void)!::write(release[1], &held, 1);
  int status = 0;
  ::waitpid(other, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

// A front end whose standard output is a pipe the reader has closed, or whose
// server hangs up, sees the write fail and goes on with its job.
TEST_F(ApplicationTest, AClosedPipeFailsTheWriteInsteadOfEndingTheFrontEnd) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Application app(nullptr);
    app.Initialize();
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(2);
    ::close(ends[0]);
    const bool failed = ::write(ends[1], "x", 1) < 0 && errno == EPIPE;
    ::_exit(failed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Lower layers reach the user and the window only through the application.
TEST_F(ApplicationTest, MessagesAndTheWindowGoThroughTheApplication) {
  std::vector<std::string> shown;
  struct Window : MainWindowLink {
    intptr_t Send(unsigned, uintptr_t, intptr_t) override { return 0; }
    void Post(unsigned, uintptr_t, intptr_t) override {}
  } window;
  {
    Application app([&shown](const std::string& text) { shown.push_back(text); });
    IApplication& seen = app;
    seen.ShowMessage("hello");
    seen.AttachWindow(&window);
    EXPECT_EQ(AppConfig::Instance().mainWindow, &window);
  }
  EXPECT_EQ(AppConfig::Instance().mainWindow, nullptr);  // shutdown detaches it
  EXPECT_EQ(shown, std::vector<std::string>{"hello"});
}

}  // namespace
}  // namespace texavo
