#pragma once
// For tests and demonstrations that act as the user: runs action with the
// installer window on the window's thread and returns once it has run. Waits
// for the window like the exports do; false when it is gone or SetupInit was
// never called.
#include <functional>

#include "TexavoSetup.h"

class QWidget;

namespace setupui {

TEXAVO_SETUP_API bool RunOnSetupWindow(const std::function<void(QWidget* window)>& action);

}  // namespace setupui
