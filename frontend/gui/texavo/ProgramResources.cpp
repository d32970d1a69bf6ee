/*
 * Loads each start-up resource from the Qt resource system in turn. No step depends on whether an
 * earlier one succeeded.
 */
#include "ProgramResources.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include "uicontrol/Language.h"
#include "uicontrol/SkinPool.h"
#include "uicontrol/UiResources.h"

namespace texavo {

void LoadProgramResources(QApplication* app) {
  ApplyDefaultFont();
  SkinPool::Instance().LoadTable(QStringLiteral(":/texavo/skins.xml"));
  QFile style(QStringLiteral(":/texavo/styles/texavo.qss"));
  // A style sheet that cannot be opened is skipped, and the rest still loads.
  if (style.open(QIODevice::ReadOnly)) app->setStyleSheet(QString::fromUtf8(style.readAll()));
  app->setWindowIcon(QIcon(QStringLiteral(":/texavo/icons/texavo.svg")));
  // The three English catalogues and the Chinese catalogue of task texts are installed by separate
  // helpers.
  InstallTranslations(
      app, {QStringLiteral(":/i18n/uicontrol_en.qm"), QStringLiteral(":/i18n/texavo_en.qm"),
            QStringLiteral(":/i18n/texavo_resources_en.qm")});
  InstallChineseTranslations(app, {QStringLiteral(":/i18n/texavo_tasks_zh_CN.qm")});
}

}  // namespace texavo
