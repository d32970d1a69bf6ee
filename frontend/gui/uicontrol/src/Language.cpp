/*
 * Picks translations by the user's language. The language is the first non-empty value of four
 * locale environment variables, and any value starting with "en" counts as English. Each installer
 * loads its list of .qm files only on its own side of that test and returns how many it installed.
 */
#include "uicontrol/Language.h"

#include <QCoreApplication>
#include <QTranslator>

namespace texavo {

QString UserLanguage() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) return value;
  }
  return {};
}

bool WantsEnglish(const QString& language) { return language.startsWith(QStringLiteral("en")); }

namespace {

int Install(QCoreApplication* app, const QStringList& qmFiles) {
  int installed = 0;
  for (const QString& file : qmFiles) {
    // Owned by the application: translations stay for the life of the process.
    auto* translator = new QTranslator(app);
    if (translator->load(file) && QCoreApplication::installTranslator(translator)) {
      ++installed;
    } else {
      // A failed load or install frees the translator at once, so it is neither kept nor counted.
      delete translator;
    }
  }
  return installed;
}

}  // namespace

int InstallTranslations(QCoreApplication* app, const QStringList& qmFiles) {
  return WantsEnglish(UserLanguage()) ? Install(app, qmFiles) : 0;
}

int InstallChineseTranslations(QCoreApplication* app, const QStringList& qmFiles) {
  return WantsEnglish(UserLanguage()) ? 0 : Install(app, qmFiles);
}

}  // namespace texavo
