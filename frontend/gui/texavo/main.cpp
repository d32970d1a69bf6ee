// Texavo: the window front end. A second start hands its command line to the
// running first instance and ends; the first instance sets up the toolkit and
// its resources, checks the server package through the shared start-up, shows
// the main window and runs until it closes.
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "MainDlg.h"
#include "ProgramResources.h"
#include "SingleInstance.h"
#include "app/Application.h"
#include "config/AppConfig.h"
#include "config/Log.h"
#include "platform/CrashHandler.h"
#include "uicontrol/MessageBoxEx.h"
#include "uicontrol/STipCtrlEx.h"
#include "uicontrol/UiResources.h"
#include "utility/Helpers.h"

namespace {

// How long a second start waits for the first instance's window.
constexpr auto kFirstWindowWait = std::chrono::seconds(3);

#define STARTUP_LOG(...) TEXAVO_LOG(::texavo::kLogInfo, "Texavo", "wWinMain", __VA_ARGS__)

// Start-up messages: a box once the toolkit exists, else the terminal.
void ShowStartupMessage(const std::string& text) {
  if (QCoreApplication::instance() == nullptr) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  texavo::ShowMessageBoxEx(nullptr, QString::fromStdString(text), QStringLiteral("提示"),
                           texavo::kMbOk);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace texavo;
  const std::string commandLine = JoinCommandLine(std::vector<std::string>(argv + 1, argv + argc));

  // One instance: a second start forwards its command line. The mutex may also
  // belong to a first instance that is still starting, or only to
  // texavo-convert; without a window to take the command line this start
  // becomes the first instance.
  Application application(ShowStartupMessage);
  switch (application.Initialize()) {
    case Application::Instance::kFailed:
      return -1;
    case Application::Instance::kOtherRuns:
      if (ForwardToFirstInstance(commandLine, kFirstWindowWait)) return 0;
      break;
    case Application::Instance::kFirst:
      break;
  }

  // Process set-up, toolkit and resources.
  platform::InstallCrashHandler("Texavo");
  if (chdir(ExecutableDirectory().c_str()) != 0) {
    STARTUP_LOG("cannot enter the program folder %s", ExecutableDirectory().c_str());
  }
  QApplication app(argc, argv);
  STARTUP_LOG("SetLogManager Success");
  SToolTipFactory tooltips;
  RegisterSystemResources();
  STARTUP_LOG("LoadSystemNamedResource RES_PE");
  STARTUP_LOG("LoadNamedResource RES_PE");
  LoadProgramResources(&app);
  STARTUP_LOG("Start Register Ctrl");
  // The own controls are made by the layouts' generated code: nothing to register.
  STARTUP_LOG("End Register Ctrl");

  // The server package, then the command line for the window.
  application.CheckServerPackage();
  STARTUP_LOG("CmdLine:%s", commandLine.c_str());
  application.Config().commandLine = commandLine;

  int exitCode = 0;
  {
    CMainDlg mainDlg(QApplication::activeWindow());
    mainDlg.OnInitDialog(application);
    application.StartSupervision();
    mainDlg.CenterWindow();
    mainDlg.BringToFront();
    STARTUP_LOG("Show MainDlg");
    exitCode = QApplication::exec();
  }
  // Shut-down: the window is gone; the application waits for the tasks and
  // stops the supervision (the server ends by itself once no front end runs),
  // then the toolkit's resources are released.
  application.Shutdown();
  ReleaseSystemResources();
  return exitCode;
}
