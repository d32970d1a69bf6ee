/*
 * Hands results to the desktop through Qt. Opening a file or a folder goes through
 * QDesktopServices with a file URL. ShowInFolder first tries the FileManager1 D-Bus interface and
 * falls back to opening the parent folder when there is no session bus or the call fails.
 */
#include "ShellActions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace texavo {
namespace {

void OpenFolderOf(const QString& path) {
  // absolutePath is the folder that holds path, so the folder opens rather than the file.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace

void OpenWithDefaultApplication(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void ShowInFolder(const std::string& path) {
  const QString file = QString::fromStdString(path);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    OpenFolderOf(file);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes a list of file URIs and a startup id; an empty id is passed.
  call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
  // Asynchronous: a file manager that is slow to start must not hold the window.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  // The callback runs later on the event loop, so file is captured by value. The watcher deletes
  // itself whether or not the call failed.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [file](QDBusPendingCallWatcher* w) {
    if (w->isError()) OpenFolderOf(file);
    w->deleteLater();
  });
}

}  // namespace texavo
