#pragma once
// The process-wide state of the installer window: the arguments of
// SetupInit, the fields the host's thread and the window's thread share, and
// the events that order the start and the end of the window's thread.
//
// The shared fields live here rather than in the window: the host's thread
// still reads the user's decision after the window is gone.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "ManualResetEvent.h"

namespace setupui {

class CMainDlg;

struct SetupState {
  int mode = 0;    // 0 = install face, 1 = uninstall face
  int silent = 0;  // 1 = never shown, nobody asked
  std::atomic<bool> started{false};
  // 0 = no decision yet; 1 = install or uninstall; 2 = start the program; -1 = closed.
  std::atomic<int> userAction{0};
  std::atomic<bool> uninstallFinished{false};
  ManualResetEvent ready;       // the window exists (and shows unless silent)
  ManualResetEvent uiFinished;  // the window's thread has ended and cleaned up

  // Joined before the host exits: a thread that touched Qt cleans up its
  // thread data as it ends, which must not meet the process's exit.
  std::mutex threadsMutex;
  std::thread uiThread;
  std::thread progressThread;
};

// Ends the simulated progress and the window's thread (closing the window
// when it is still there) and joins both. Call on the host's thread.
void EndUiThreads();

// The one state of the process; never destroyed (hosts exit with it alive).
SetupState& State();

// Starts the window's thread; returns at once.
void StartUiThread(int mode, int silent);

// Runs action with the window on the window's thread and returns once it has
// run. False, without running it, when the window is gone. From the window's
// own thread the action runs directly.
bool RunOnWindow(const std::function<void(CMainDlg&)>& action);

}  // namespace setupui
