/*
 * Appends the product folder to a chosen folder unless its last name already is that folder's
 * name.
 */
#include "InstallFolder.h"

#include <QDir>

namespace setupui {

QString InstallFolderFor(const QString& folder) {
  const QString name = QString::fromLatin1(kProductFolderName);
  if (folder.endsWith(name, Qt::CaseInsensitive)) return folder;
  QString path = folder;
  const QChar separator = QDir::separator();
  // Either separator counts, so no second one is added.
  if (!path.endsWith(separator) && !path.endsWith(QLatin1Char('/'))) path += separator;
  return path + name;
}

}  // namespace setupui
