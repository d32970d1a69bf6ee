#pragma once
// How worker threads reach the main window: numeric window messages, sent
// synchronously (the sender waits until the window has handled the message) or
// posted. The GUI, the CLI and tests implement it.
#include <cstdint>

namespace texavo {

constexpr unsigned WM_USER_BASE = 1024;
constexpr unsigned WM_TASK_PROGRESS = WM_USER_BASE + 4;  // 1028, lParam = Task*
constexpr unsigned WM_TASK_DONE = WM_USER_BASE + 5;      // 1029, lParam = Task*
constexpr unsigned WM_RUN_ON_UI = WM_USER_BASE + 6;      // 1030, wParam = std::function<void()>*
// Result of an update check: wParam 1 when an update is available, lParam =
// UpdateInfo* valid during the send, 0 after a network failure.
constexpr unsigned WM_UPDATE_CHECK = WM_USER_BASE + 7;  // 1031, sent
// Installer download: wParam = percent, lParam = the downloading thread.
constexpr unsigned WM_UPDATE_PROGRESS = WM_USER_BASE + 8;  // 1032, posted
// Installer download ended: wParam 1 success, 0 failure; lParam = the reason of
// a failure (kDownloadNetwork, kDownloadVerification).
constexpr unsigned WM_DOWNLOAD_RESULT = WM_USER_BASE + 9;  // 1033, sent
constexpr unsigned WM_SHOW_TOAST = WM_USER_BASE + 12;      // 1036, wParam = std::string*, posted
constexpr unsigned WM_SHOW_MESSAGE =
    WM_USER_BASE + 13;  // 1037, lParam = std::wstring*/std::string*

class MainWindowLink {
 public:
  virtual ~MainWindowLink() = default;
  virtual intptr_t Send(unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
  virtual void Post(unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
};

}  // namespace texavo
