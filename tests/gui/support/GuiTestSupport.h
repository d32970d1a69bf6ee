#pragma once
// Helpers for the window tests: screenshots into the build tree, acting on
// the modal box or popup a call is about to open, and the toolkit set-up the
// program does at start.
#include <QString>
#include <functional>

class QWidget;

namespace texavo::test {

// Gives the test process its own HOME, TMPDIR and XDG folders (runtime folder
// included), so that it never meets a running program; call first.
void UsePrivateEnvironment();

// A private environment, the toolkit's resources and the application font.
void InitToolkit();

// Saves the widget's window over a light desktop colour as
// $TEXAVO_SCREENSHOT_DIR/<name>.png (CTest points it at the build tree's
// "screenshots" folder); returns the file's path, empty on failure.
QString SaveScreenshot(QWidget* widget, const QString& name);

// Runs action on the next active modal widget (message box, dialog) that
// differs from the current one, as soon as it is shown. Call before the code
// that opens it; the action runs inside its modal loop.
void OnNextModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

// The same for the next popup window (menus).
void OnNextPopup(std::function<void(QWidget*)> action, int timeoutMs = 5000);

}  // namespace texavo::test
