// The installer's library driven as an installer host drives it: this test
// process loads libTexavoSetup.so and calls its functions from its main
// thread while the library's own thread shows the window (offscreen). Each
// test runs in a process of its own, as every host does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTextEdit>
#include <atomic>
#include <chrono>
#include <ctime>
#include <future>
#include <string>
#include <thread>

#include "BuildEnvironment.h"
#include "GuiTestSupport.h"
#include "InstallDays.h"
#include "MainDlg.h"
#include "TexavoSetup.h"
#include "setupui/SetupTesting.h"

namespace {

using namespace std::chrono_literals;
using setupui::RunOnSetupWindow;

// Fixture that points the library at the build's environment and a private one before each test.
// TearDown calls SetupShutdown after each test.
class SetupHost : public ::testing::Test {
 protected:
  void SetUp() override {
    setuptest::UseBuildEnvironment();
    texavo::test::UsePrivateEnvironment();
  }
  // TearDown also runs when an ASSERT has ended the test body early, so a test that fails partway
  // still shuts the library down.
  void TearDown() override { SetupShutdown(); }
};

// Converts UTF-8 text to UTF-16 through QString for the library's path and date functions, for
// example "/opt/x" to u"/opt/x".
std::u16string U16(const std::string& text) {
  return QString::fromStdString(text).toStdU16String();
}

// GetInstallPath returns the full length even when it copied less, so the length is capped at 511.
// That is the most a 512-unit buffer holds before its terminator, so a 600-unit path comes back as
// its first 511 units.
std::string InstallPath() {
  char16_t buffer[512];
  const int length = GetInstallPath(buffer, 512);
  return QString::fromUtf16(buffer, std::min(length, 511)).toStdString();
}

template <typename T = QWidget>
T* Child(QWidget* window, const char* name) {
  // A missing child records a non-fatal failure that names the object, and the helper still
  // returns null.
  T* child = window->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Acts on the window's thread; a modal the action opens runs to its end there.
void OnWindow(const std::function<void(QWidget*)>& action) {
  // An ASSERT in a void helper leaves only this helper, not the calling test. RunOnSetupWindow
  // returns false once the window is gone, which the tests also use to check that it has closed.
  ASSERT_TRUE(RunOnSetupWindow(action)) << "the window is gone";
}

void Click(const char* name) {
  OnWindow([name](QWidget* window) { Child<QAbstractButton>(window, name)->click(); });
}

QString Text(const char* name) {
  QString text;
  OnWindow([&](QWidget* window) {
    // Unlike Child, a missing label is not a failure here: the text stays empty.
    if (auto* label = window->findChild<QLabel*>(QString::fromLatin1(name))) text = label->text();
  });
  return text;
}

bool Visible(const char* name) {
  bool visible = false;
  // isVisible is false whenever an ancestor is hidden, so a page inside a hidden container reads
  // as not visible.
  OnWindow([&](QWidget* window) { visible = Child(window, name)->isVisible(); });
  return visible;
}

void Screenshot(const char* name) {
  OnWindow([name](QWidget* window) {
    EXPECT_FALSE(texavo::test::SaveScreenshot(window, QString::fromLatin1(name)).isEmpty());
  });
}

std::string DateDaysAgo(int days) {
  // Counts a day as 86400 seconds. The cast to time_t makes the multiplication happen in time_t,
  // not int.
  return setupui::DateText(std::time(nullptr) - static_cast<std::time_t>(days) * 24 * 3600);
}

TEST_F(SetupHost, SilentInstallAnswersAtOnceAndShowsNoWindow) {
  ASSERT_TRUE(SetupInit(0, 1));
  // In this mode the user action is answered with 1 at once, without any click.
  EXPECT_EQ(SetupWaitUserAction(), 1);
  SetSetupInstallPath(u"/opt/Lumra/TexavoPDF");
  EXPECT_EQ(InstallPath(), "/opt/Lumra/TexavoPDF");
  EXPECT_TRUE(GetCreateIcon());
  UpdateProgress(2, 4);
  EXPECT_EQ(SetupWaitCompleted(), 1);
  OnWindow([](QWidget* window) {
    EXPECT_FALSE(window->isVisible());
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(top->isVisible());
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  });
}

TEST_F(SetupHost, CallsBeforeTheWindowExistsWaitForItThenAct) {
  std::atomic<bool> returned{false};
  // This thread calls the setters before SetupInit. The 300 ms sleep gives it time to return if
  // the setters did not block, and the check below fails in that case.
  std::thread early([&returned] {
    SetSetupInstallPath(u"/srv/early/TexavoPDF");
    SetIsInstalled(true);
    returned = true;
  });
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(returned) << "returned before SetupInit";
  SetupInit(0, 1);
  early.join();
  EXPECT_EQ(InstallPath(), "/srv/early/TexavoPDF");
  OnWindow([](QWidget* window) {
    // A path set before the window existed still applies once it opens. Marking the product
    // installed disables both path controls and the icon checkbox.
    EXPECT_FALSE(Child(window, "btn_browser")->isEnabled());
    EXPECT_FALSE(Child(window, "browser")->isEnabled());
    EXPECT_FALSE(Child(window, "check_icon")->isEnabled());
  });
}

TEST_F(SetupHost, GetInstallPathNeverWritesPastTheBuffer) {
  SetupInit(0, 1);
  const std::u16string path = u"/home/用户/程序/TexavoPDF";
  SetSetupInstallPath(path.c_str());
  const int length = static_cast<int>(path.size());
  // Capacity 8 copies 7 units, "/home/用", then writes a terminator. The 8 '#' guard units past
  // each capacity must stay untouched, and the return value is always the full length.
  for (int capacity : {1, 2, 8, length, length + 1, 200}) {
    std::u16string buffer(static_cast<size_t>(capacity) + 8, u'#');
    EXPECT_EQ(GetInstallPath(buffer.data(), capacity), length) << capacity;
    const int copied = std::min(length, capacity - 1);
    EXPECT_EQ(buffer.substr(0, static_cast<size_t>(copied)),
              path.substr(0, static_cast<size_t>(copied)))
        << capacity;
    EXPECT_EQ(buffer[static_cast<size_t>(copied)], u'\0') << capacity;
    EXPECT_EQ(buffer.substr(static_cast<size_t>(capacity)), std::u16string(8, u'#')) << capacity;
  }
  // With capacity 0 nothing is written, yet the length is still reported, so a caller can ask for
  // the size first.
  char16_t untouched = u'#';
  EXPECT_EQ(GetInstallPath(&untouched, 0), length);
  EXPECT_EQ(untouched, u'#');
}

TEST_F(SetupHost, ChosenFolderGetsTheProductFolderAndCancelKeepsThePath) {
  SetupInit(0, 0);
  SetSetupInstallPath(U16("/opt/default/TexavoPDF").c_str());
  QString answer = QStringLiteral("/home/user/Apps");
  // The picker returns `answer` by reference, so later changes to it take effect on the next
  // browse without installing a new picker.
  OnWindow([&answer](QWidget* window) {
    static_cast<setupui::CMainDlg*>(window)->SetFolderPicker(
        [&answer](QWidget*) { return answer; });
  });
  Click("install_option");
  Click("browser");  // the path itself browses too
  // The product folder is appended to the chosen one.
  EXPECT_EQ(InstallPath(), "/home/user/Apps/TexavoPDF");
  // An empty answer counts as cancel and leaves the path as it was.
  answer.clear();  // cancelled
  Click("btn_browser");
  EXPECT_EQ(InstallPath(), "/home/user/Apps/TexavoPDF");
  answer = QStringLiteral("/");
  Click("btn_browser");
  // Choosing the root gives "/TexavoPDF", with no doubled slash.
  EXPECT_EQ(InstallPath(), "/TexavoPDF");
}

TEST_F(SetupHost, InstallFaceFromWelcomeToFinish) {
  SetupInit(0, 0);
  SetSetupInstallPath(U16("/opt/Lumra/TexavoPDF").c_str());
  EXPECT_TRUE(Visible("install_main"));
  EXPECT_FALSE(Visible("uninstall_main"));
  EXPECT_FALSE(Visible("bottom"));
  Screenshot("setup-install");

  Click("install_option");
  OnWindow([](QWidget* window) {
    // Opening the options grows the window to 618x611. Once installing, it shrinks to 618x498.
    EXPECT_EQ(window->size(), QSize(618, 611));
    EXPECT_TRUE(Child(window, "bottom")->isVisible());
  });
  Screenshot("setup-install-options");

  // The licence must be accepted before installing.
  Click("check_access");
  OnWindow([](QWidget* window) { EXPECT_FALSE(Child(window, "btn_install")->isEnabled()); });
  Click("check_access");
  OnWindow([](QWidget* window) { EXPECT_TRUE(Child(window, "btn_install")->isEnabled()); });

  Click("check_icon");
  EXPECT_FALSE(GetCreateIcon());
  Click("btn_install");  // with the options open: they close
  EXPECT_EQ(SetupWaitUserAction(), 1);
  OnWindow([](QWidget* window) {
    EXPECT_EQ(window->size(), QSize(618, 498));
    EXPECT_FALSE(Child(window, "bottom")->isVisible());
    EXPECT_FALSE(Child(window, "install_div")->isVisible());
    EXPECT_TRUE(Child(window, "installing_div")->isVisible());
    EXPECT_FALSE(Child(window, "btn_close")->isEnabled());
  });

  const std::pair<std::pair<int, int>, const char*> progress[] = {
      {{45, 100}, "正在安装...45%"}, {{1, 3}, "正在安装...33%"}, {{2, 3}, "正在安装...67%"}};
  for (const auto& [values, text] : progress) {
    UpdateProgress(values.first, values.second);
    EXPECT_EQ(Text("install_txt"), QString::fromUtf8(text));
  }
  OnWindow([](QWidget* window) {
    // The bar takes both its maximum and its value from the last UpdateProgress call.
    EXPECT_EQ(Child<QProgressBar>(window, "install_pro")->maximum(), 3);
    EXPECT_EQ(Child<QProgressBar>(window, "install_pro")->value(), 2);
  });
  Screenshot("setup-install-progress");

  // SetupWaitCompleted blocks until the window gives an answer, so it runs on another thread.
  // Meanwhile this thread polls up to 200 × 20 ms for the finish page.
  auto completed = std::async(std::launch::async, [] { return SetupWaitCompleted(); });
  bool finishShown = false;
  for (int i = 0; i < 200 && !finishShown; ++i) {
    std::this_thread::sleep_for(20ms);
    finishShown = Visible("install_finsh");
  }
  ASSERT_TRUE(finishShown);
  OnWindow([](QWidget* window) { EXPECT_TRUE(Child(window, "btn_close")->isEnabled()); });
  Screenshot("setup-install-finish");
  Click("btn_close");  // closes without asking once finished
  // Closing the finished window answers -1, while the start button answers 2.
  EXPECT_EQ(completed.get(), -1);
  EXPECT_FALSE(RunOnSetupWindow([](QWidget*) {})) << "the window should be gone";
}

TEST_F(SetupHost, StartButtonAnswersTwoAndClosesTheWindow) {
  SetupInit(0, 0);
  Click("btn_install");
  EXPECT_EQ(SetupWaitUserAction(), 1);
  auto completed = std::async(std::launch::async, [] { return SetupWaitCompleted(); });
  for (int i = 0; i < 200 && !Visible("install_finsh"); ++i) std::this_thread::sleep_for(20ms);
  Click("btn_start");
  EXPECT_EQ(completed.get(), 2);
  EXPECT_FALSE(RunOnSetupWindow([](QWidget*) {}));
  // Once the window is gone, the getters report initial values: icon on and an empty path.
  EXPECT_TRUE(GetCreateIcon()) << "the initial value once the window is gone";
  EXPECT_EQ(InstallPath(), "");
}

// While installing, closing asks first: Cancel keeps everything, OK leaves.
TEST_F(SetupHost, ClosingDuringInstallAsksFirst) {
  SetupInit(0, 0);
  QString question;
  // Arms a handler for the next modal. It must be armed on the window's thread before the click
  // that opens the modal, because the modal runs its loop there.
  const auto answer = [&question](const char* button) {
    texavo::test::OnNextModal([&question, button](QWidget* box) {
      question = Child<QLabel>(box, "msgtext")->text();
      Child<QAbstractButton>(box, button)->click();
    });
  };
  OnWindow([&](QWidget* window) {
    answer("button2nd");  // Cancel
    Child<QAbstractButton>(window, "btn_close")->click();
  });
  // The question is read from the box's "msgtext" label.
  EXPECT_EQ(question, QStringLiteral("确定要退出 “LumraTexavo” 安装程序？"));
  EXPECT_TRUE(Visible("install_main"));
  OnWindow([&](QWidget* window) {
    answer("button1st");  // OK
    window->close();      // the system's close command
  });
  EXPECT_EQ(SetupWaitUserAction(), -1);
  // Every later call keeps answering -1.
  EXPECT_EQ(SetupWaitUserAction(), -1) << "asked again after the window went";
}

TEST_F(SetupHost, UninstallShowsDaysAndStopsProgressWhenComplete) {
  SetupInit(1, 0);
  SetInstallDate(U16(DateDaysAgo(1)).c_str());
  // A date one day back reads as 2 days.
  EXPECT_EQ(Text("uninstall_tip"), QStringLiteral("我们已经一起度过了2个日日夜夜"));
  EXPECT_TRUE(Visible("uninstall_main"));
  EXPECT_FALSE(Visible("install_main"));
  Screenshot("setup-uninstall");

  // The value is atomic because valueChanged fires on the window's thread while this thread reads
  // it.
  std::atomic<int> lastShown{0};
  OnWindow([&lastShown](QWidget* window) {
    QObject::connect(Child<QProgressBar>(window, "uninstall_pro"), &QProgressBar::valueChanged,
                     [&lastShown](int value) { lastShown = value; });
  });
  Click("btn_uninstall");
  EXPECT_EQ(SetupWaitUserAction(), 1);
  OnWindow([](QWidget* window) {
    EXPECT_FALSE(Child(window, "btn_uninstall_close")->isEnabled());
    EXPECT_TRUE(Child(window, "uninstalling_div")->isVisible());
  });
  while (lastShown < 40) std::this_thread::sleep_for(5ms);
  Screenshot("setup-uninstall-progress");
  const int atCompletion = lastShown;
  UninstallComplete();
  // After UninstallComplete the bar may advance at most 2 more steps, never reaches 99, and the
  // window closes.
  EXPECT_LE(lastShown, atCompletion + 2) << "the progress went on after completion";
  EXPECT_LT(lastShown, 99);
  EXPECT_FALSE(RunOnSetupWindow([](QWidget*) {}));
}

TEST_F(SetupHost, KeepUsingClosesWithoutAsking) {
  SetupInit(1, 0);
  // An unreadable date shows 0 days instead of failing.
  SetInstallDate(u"2019");  // unreadable: no days
  EXPECT_EQ(Text("uninstall_tip"), QStringLiteral("我们已经一起度过了0个日日夜夜"));
  Click("btn_continue");
  EXPECT_EQ(SetupWaitUserAction(), -1);
}

TEST_F(SetupHost, LicenceShowsTheProgramsLicence) {
  SetupInit(0, 0);
  QString text;
  OnWindow([&text](QWidget* window) {
    // The licence dialog is modal, so the handler is armed first. Clicking "btn_ok" inside the
    // handler lets the click below return.
    texavo::test::OnNextModal([&text](QWidget* dialog) {
      text = Child<QTextEdit>(dialog, "edit")->toPlainText();
      texavo::test::SaveScreenshot(dialog, QStringLiteral("setup-license"));
      Child<QAbstractButton>(dialog, "btn_ok")->click();
    });
    Child<QAbstractButton>(window, "license")->click();
  });
  EXPECT_TRUE(text.contains(QStringLiteral("GNU Affero General Public License")))
      << text.left(200).toStdString();
}

}  // namespace
