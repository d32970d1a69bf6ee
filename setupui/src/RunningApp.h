#pragma once
// The front end as the installer sees it: a process of this user with the
// front end's executable file name, counted as running only while the front
// end's window can be found.
#include <string>

namespace setupui {

// The first such process, or 0 when none counts as running.
int FindRunningApp(const std::string& exeName);

// Ends pid when it still is this user's process named exeName. False when it
// is not (any more) or cannot be ended.
bool EndApp(int pid, const std::string& exeName);

class CMainDlg;

// Whether the host may go on: true once nothing runs. Silent mode ends the
// program; the uninstall face asks the user to close it and stops; the
// install face offers to force it closed, to retry or to leave.
bool CheckAppStart(CMainDlg& window, const std::string& exeName);

}  // namespace setupui
