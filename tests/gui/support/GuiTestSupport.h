#pragma once
// Helpers for the window tests: screenshots into the build tree, acting on
// the modal box or popup a call is about to open, and the toolkit set-up the
// program does at start.
#include <QString>
#include <functional>

class QWidget;

namespace texavo::test {

// Gives the test process its own HOME, TMPDIR and XDG folders (runtime folder
// included), so that it never meets a running program, and points the update
// check at a loopback port where nobody listens; call first.
void UsePrivateEnvironment();

// A private environment, the toolkit's resources and the application font.
void InitToolkit();

// Saves the widget's window over a light desktop colour as
// $TEXAVO_SCREENSHOT_DIR/<name>.png (CTest points it at the build tree's
// "screenshots" folder); returns the file's path, empty on failure. A window
// that floats over it (a tooltip) can be drawn in at its place.
QString SaveScreenshot(QWidget* widget, const QString& name, QWidget* over = nullptr);

// Runs action on the next active modal widget (message box, dialog) that
// differs from the current one, as soon as it is shown. Call before the code
// that opens it; the action runs inside its modal loop.
void OnNextModal(const std::function<void(QWidget*)>& action, int timeoutMs = 5000);

// The same for the next popup window (menus).
void OnNextPopup(const std::function<void(QWidget*)>& action, int timeoutMs = 5000);

// The server package as the program unpacks it into the private data folder,
// its service moved to port (TEXAVO_PACKAGE_STAGE in the environment; the
// files are hard links to the build's). Call after UsePrivateEnvironment.
bool PreparePackage(int port);

// A program folder for the window program, as an installation has it: the
// program, its "Config.ini" and the server package, with the package already
// unpacked into the private data folder and its service moved to port. The
// files are hard links to the build's (TEXAVO_PROGRAM, TEXAVO_PACKAGE_STAGE
// and TEXAVO_BIN_DIR in the environment). Returns the program's path, empty
// when something is missing. Call after UsePrivateEnvironment.
QString PrepareProgramFolder(int port);

// Ends every process whose executable lies below the private data folder
// (servers started from the unpacked package) once it has had graceMs to end
// by itself.
void EndServersOfThisTest(int graceMs);

}  // namespace texavo::test
