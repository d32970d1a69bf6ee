/*
 * Loads the toolkit's resources, a default font of size 14, the skin table and the window icon;
 * releasing undoes only the toolkit's part.
 */
#include "SetupResources.h"

#include <QApplication>
#include <QIcon>

#include "uicontrol/SkinPool.h"
#include "uicontrol/UiResources.h"

namespace setupui {

void LoadSetupResources(QApplication* app) {
  texavo::RegisterSystemResources();
  texavo::ApplyDefaultFont(14);
  texavo::SkinPool::Instance().LoadTable(QStringLiteral(":/setup/skins.xml"));
  app->setWindowIcon(QIcon(QStringLiteral(":/setup/skins/window_logo_20.svg")));
}

void ReleaseSetupResources() { texavo::ReleaseSystemResources(); }

}  // namespace setupui
