#pragma once
// The user's language. The texts written in the code and the resources are
// the Chinese originals; an English translation is loaded when the user's
// language is English. The few texts that the front ends share with the
// command line are written in English and get a Chinese translation instead.
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace texavo {

// The first set (non-empty) of LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
QString UserLanguage();

// English is used when the user's language starts with "en".
bool WantsEnglish(const QString& language);

// Loads the compiled translations (".qm" resources) into the application when
// the user's language wants English. Returns how many were installed.
int InstallTranslations(QCoreApplication* app, const QStringList& qmFiles);
// The same for the Chinese translations of texts written in English: loaded
// unless the user's language wants English.
int InstallChineseTranslations(QCoreApplication* app, const QStringList& qmFiles);

}  // namespace texavo
