#include "RunningApp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "CloseTipDlg.h"
#include "MainDlg.h"
#include "platform/Endpoint.h"
#include "platform/Process.h"
#include "protocol/Contract.h"
#include "uicontrol/MessageBoxEx.h"

namespace setupui {
namespace {

// A silent run gives a program this many tries to go before it gives up.
constexpr int kSilentAttempts = 50;
constexpr auto kSilentPause = std::chrono::milliseconds(100);

bool IsOwnUsers(int pid) {
  struct stat info {};
  const std::string path = "/proc/" + std::to_string(pid);
  return ::stat(path.c_str(), &info) == 0 && info.st_uid == ::getuid();
}

std::vector<int> UserProcesses(const std::string& exeName) {
  std::vector<int> pids = platform::FindProcessesByName(exeName);
  const int self = platform::CurrentProcessId();
  std::erase_if(pids, [self](int pid) { return pid == self || !IsOwnUsers(pid); });
  std::sort(pids.begin(), pids.end());
  return pids;
}

}  // namespace

int FindRunningApp(const std::string& exeName) {
  const std::vector<int> pids = UserProcesses(exeName);
  if (pids.empty()) return 0;
  // A process of that name without the front end's window (a half-started or
  // ending program, or another program of that name) does not hold the files.
  int owner = 0;
  if (!platform::Endpoint::Find(protocol::kFrontEndWindowClass, {}, &owner)) return 0;
  // The window's own process is the one to close, when it bears the name.
  if (std::find(pids.begin(), pids.end(), owner) != pids.end()) return owner;
  return pids.front();
}

bool EndApp(int pid, const std::string& exeName) {
  const std::vector<int> pids = UserProcesses(exeName);
  if (std::find(pids.begin(), pids.end(), pid) == pids.end()) return false;
  return platform::TerminateProcess(pid);
}

bool CheckAppStart(CMainDlg& window, const std::string& exeName) {
  for (int attempt = 0;; ++attempt) {
    const int pid = FindRunningApp(exeName);
    if (pid == 0) return true;
    if (window.silent() == 1) {
      if (attempt >= kSilentAttempts) return false;
      EndApp(pid, exeName);
      std::this_thread::sleep_for(kSilentPause);
      continue;
    }
    if (window.mode() == 1) {
      texavo::ShowMessageBoxEx(&window, QStringLiteral("主程序正在运行，请关闭后再试"),
                               QStringLiteral("提示"), texavo::kMbOk, window.GetScale(), {}, {},
                               QStringLiteral("skin_window_waring"));
      return false;
    }
    CCloseTipDlg dialog(pid, exeName);
    dialog.SetScale(window.GetScale());
    if (dialog.DoModal(&window) == CCloseTipDlg::kLeave) return false;
  }
}

}  // namespace setupui
