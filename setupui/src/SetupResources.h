#pragma once
// The installer window's resources: the toolkit's own, the window's skin
// table, its font and icon. Loaded on the window's thread once its
// application exists, released before the application goes.
class QApplication;

namespace setupui {

void LoadSetupResources(QApplication* app);
void ReleaseSetupResources();

}  // namespace setupui
