// The exported functions: each waits for the window, then runs its part on
// the window's thread and reads the answer back on the host's thread.
#include <QString>
#include <algorithm>
#include <chrono>
#include <thread>

#include "InstallDays.h"
#include "MainDlg.h"
#include "RunningApp.h"
#include "SetupState.h"
#include "TexavoSetup.h"

using setupui::CMainDlg;
using setupui::RunOnWindow;
using setupui::State;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(500);

QString FromUtf16(const char16_t* text) {
  return text == nullptr ? QString() : QString::fromUtf16(text);
}

// Waits until the window has a decision for the host and takes it.
int WaitForUserAction() {
  for (;;) {
    const int action = State().userAction.exchange(0);
    if (action != 0) return action;
    // Asked again after the window went: nobody is left to answer.
    if (State().uiFinished.IsSet()) return -1;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool IsSilent() { return State().silent == 1; }

}  // namespace

extern "C" {

bool SetupInit(int mode, int silent) {
  if (!State().started.exchange(true)) setupui::StartUiThread(mode, silent);
  return true;
}

int SetupWaitUserAction(void) {
  State().ready.Wait();
  if (IsSilent()) return 1;
  return WaitForUserAction();
}

void SetSetupInstallPath(const char16_t* path) {
  State().ready.Wait();
  const QString text = FromUtf16(path);
  RunOnWindow([&text](CMainDlg& window) { window.SetInstallPath(text); });
}

int GetInstallPath(char16_t* buffer, int capacity) {
  if (buffer != nullptr && capacity > 0) buffer[0] = u'\0';
  State().ready.Wait();
  QString path;
  RunOnWindow([&path](CMainDlg& window) { path = window.InstallPath(); });
  if (buffer == nullptr || capacity <= 0) return static_cast<int>(path.size());
  const qsizetype copied = std::min<qsizetype>(path.size(), capacity - 1);
  std::copy_n(path.utf16(), copied, buffer);
  buffer[copied] = u'\0';
  return static_cast<int>(path.size());
}

void UpdateProgress(int position, int maximum) {
  State().ready.Wait();
  RunOnWindow([=](CMainDlg& window) { window.UpdateProgress(position, maximum); });
}

void SetIsInstalled(bool installed) {
  State().ready.Wait();
  RunOnWindow([=](CMainDlg& window) { window.SetIsInstalled(installed); });
}

bool GetCreateIcon(void) {
  State().ready.Wait();
  bool create = true;
  RunOnWindow([&create](CMainDlg& window) { create = window.CreateIcon(); });
  return create;
}

bool CheckAppStart(const char16_t* exeName) {
  State().ready.Wait();
  const std::string name = FromUtf16(exeName).toStdString();
  bool goOn = false;
  RunOnWindow([&](CMainDlg& window) { goOn = setupui::CheckAppStart(window, name); });
  return goOn;
}

int SetupWaitCompleted(void) {
  State().ready.Wait();
  RunOnWindow([](CMainDlg& window) { window.ShowFinishPage(); });
  if (IsSilent()) return 1;
  return WaitForUserAction();
}

void SetInstallDate(const char16_t* date) {
  State().ready.Wait();
  const int days = setupui::InstallDays(FromUtf16(date).toStdString(), setupui::TodayText());
  RunOnWindow([days](CMainDlg& window) { window.SetInstallDays(days); });
}

void UninstallComplete(void) {
  State().ready.Wait();
  // Stops the progress where it is, closes the window, ends its thread.
  setupui::EndUiThreads();
}

void SetupUninit(void) {}

void SetupShutdown(void) { setupui::EndUiThreads(); }

}  // extern "C"
