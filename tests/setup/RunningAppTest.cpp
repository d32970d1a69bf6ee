// CheckAppStart as a host calls it: a process of the front end's name counts
// as running only while the front end's window can be found; the install
// face then offers to force it closed, the uninstall face asks the user to
// close it, a silent run ends it. Real Texavo processes where the window
// matters; processes this test started are the only ones it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <QAbstractButton>
#include <QLabel>
#include <chrono>
#include <filesystem>
#include <thread>

#include "BuildEnvironment.h"
#include "FreePort.h"
#include "GuiTestSupport.h"
#include "TexavoSetup.h"
#include "platform/Endpoint.h"
#include "platform/Process.h"
#include "protocol/Contract.h"
#include "setupui/SetupTesting.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool FrontEndWindowFindable() { return platform::Endpoint::Find(protocol::kFrontEndWindowClass); }

bool Alive(int pid) {
  // A process this test started stays a zombie until it is waited for.
  int code = 0;
  return !platform::WaitProcess(pid, 0, &code);
}

// A process this test started, ended when the test ends.
class Started {
 public:
  Started(const std::string& program, const std::vector<std::string>& args)
      : pid_(platform::StartProcess(program, args)) {}
  ~Started() {
    if (pid_ > 0 && Alive(pid_)) {
      platform::TerminateProcess(pid_);
      platform::WaitProcess(pid_, 5000);
    }
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  int pid() const { return pid_; }

 private:
  int pid_;
};

// A program named like the front end that never makes a window.
std::string ImpostorProgram() {
  const fs::path path = fs::path(qEnvironmentVariable("HOME").toStdString()) / "other" / "Texavo";
  fs::create_directories(path.parent_path());
  fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
  return path.string();
}

// Answers the next modal box or dialog of the window's thread with button.
void AnswerNextModal(const char* button, QString* text = nullptr, const char* shot = nullptr) {
  ASSERT_TRUE(setupui::RunOnSetupWindow([=](QWidget*) {
    texavo::test::OnNextModal([=](QWidget* modal) {
      if (text != nullptr) {
        for (QLabel* label : modal->findChildren<QLabel*>()) *text += label->text() + u'\n';
      }
      if (shot != nullptr) texavo::test::SaveScreenshot(modal, QString::fromLatin1(shot));
      modal->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
    });
  }));
}

class RunningApp : public ::testing::Test {
 protected:
  void SetUp() override {
    setuptest::UseBuildEnvironment();
    texavo::test::UsePrivateEnvironment();
  }
  void TearDown() override {
    SetupShutdown();
    texavo::test::EndServersOfThisTest(15000);
  }

  // A real front end with its window, in this test's private environment.
  std::unique_ptr<Started> StartFrontEnd() {
    const QString program = texavo::test::PrepareProgramFolder(testsupport::FreeLoopbackPort());
    EXPECT_FALSE(program.isEmpty()) << "the program folder could not be laid out";
    auto started = std::make_unique<Started>(program.toStdString(), std::vector<std::string>{});
    for (int i = 0; i < 300 && !FrontEndWindowFindable(); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(FrontEndWindowFindable()) << "the front end's window did not appear";
    return started;
  }
};

TEST_F(RunningApp, ANamesakeWithoutTheFrontEndsWindowDoesNotCount) {
  Started impostor(ImpostorProgram(), {"30"});
  SetupInit(0, 0);
  EXPECT_TRUE(CheckAppStart(u"Texavo"));
  EXPECT_TRUE(Alive(impostor.pid()));
}

TEST_F(RunningApp, UninstallFaceAsksToCloseTheProgramAndStops) {
  Started impostor(ImpostorProgram(), {"30"});
  // The front end's window, served as a running front end serves it.
  auto window = platform::Endpoint::Serve(protocol::kFrontEndWindowClass, "LumraTexavo", {});
  ASSERT_NE(window, nullptr);
  SetupInit(1, 0);
  QString text;
  AnswerNextModal("button1st", &text);
  EXPECT_FALSE(CheckAppStart(u"Texavo"));
  EXPECT_TRUE(text.contains(QStringLiteral("主程序正在运行，请关闭后再试"))) << text.toStdString();
  EXPECT_TRUE(Alive(impostor.pid()));
}

TEST_F(RunningApp, InstallFaceLetsTheUserLeaveOrForceTheFrontEndClosed) {
  SetupInit(0, 0);
  auto frontEnd = StartFrontEnd();
  QString text;
  AnswerNextModal("button3rd", &text, "setup-running-program");  // leave
  EXPECT_FALSE(CheckAppStart(u"Texavo"));
  EXPECT_TRUE(text.contains(QStringLiteral("程序正在运行中"))) << text.toStdString();
  EXPECT_TRUE(Alive(frontEnd->pid()));

  AnswerNextModal("button1st");  // force it closed
  EXPECT_TRUE(CheckAppStart(u"Texavo"));
  EXPECT_FALSE(Alive(frontEnd->pid()));
}

TEST_F(RunningApp, RetryChecksAgain) {
  SetupInit(0, 0);
  auto frontEnd = StartFrontEnd();
  const int pid = frontEnd->pid();
  // The user closes the program, then retries.
  ASSERT_TRUE(setupui::RunOnSetupWindow([pid](QWidget*) {
    texavo::test::OnNextModal([pid](QWidget* modal) {
      ::kill(pid, SIGTERM);
      for (int i = 0; i < 100 && FrontEndWindowFindable(); ++i) std::this_thread::sleep_for(100ms);
      modal->findChild<QAbstractButton*>(QStringLiteral("button2nd"))->click();
    });
  }));
  EXPECT_TRUE(CheckAppStart(u"Texavo"));
}

TEST_F(RunningApp, SilentModeEndsTheFrontEnd) {
  SetupInit(0, 1);
  auto frontEnd = StartFrontEnd();
  EXPECT_TRUE(CheckAppStart(u"Texavo"));
  EXPECT_FALSE(Alive(frontEnd->pid()));
}

}  // namespace
