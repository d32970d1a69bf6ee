/*
 * Sets up and tears down the process-wide world a window test runs in. UsePrivateEnvironment
 * points HOME, TMPDIR and the XDG variables at one temporary tree, and the program-folder and
 * package helpers then link the build's files into that tree by reading those variables back, so
 * they need it to run first. EndServersOfThisTest finds leftover processes through that same data
 * folder. The modal and popup helpers poll on a timer owned by the application object, so they act
 * only while an event loop runs.
 */
#include "GuiTestSupport.h"

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "uicontrol/UiResources.h"

namespace texavo::test {
namespace {

// Polls every 10 ms until find() gives a visible widget, then runs action once.
void WhenShown(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& action,
               int timeoutMs) {
  // Parented to qApp so it outlives this call; both exit paths stop it and schedule its deletion,
  // so it fires no more after success or timeout.
  auto* timer = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, find, action, timeoutMs] {
    QWidget* widget = find();
    if (widget != nullptr && widget->isVisible()) {
      // Stopped before action runs: action may enter a modal loop, where a still-running timer
      // would find the same widget and call action again.
      timer->stop();
      timer->deleteLater();
      action(widget);
    } else if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      qWarning("OnNext...: nothing appeared within %d ms", timeoutMs);
    }
  });
  timer->start(10);
}

}  // namespace

void UsePrivateEnvironment() {
  // Never deleted, so the tree is not removed at exit and the variables keep pointing at existing
  // folders; later calls return at once and change nothing.
  static QTemporaryDir* root = nullptr;  // lives until the process ends
  if (root != nullptr) return;
  root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/texavo-gui-test-XXXXXX"));
  const QString base = root->path();
  for (const char* folder : {"home", "runtime", "data", "config", "cache", "tmp"}) {
    QDir().mkpath(base + u'/' + QLatin1String(folder));
  }
  // The XDG base directory rules want a runtime folder that only its owner can use (mode 0700).
  QFile::setPermissions(base + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("HOME", (base + QStringLiteral("/home")).toUtf8());
  qputenv("XDG_RUNTIME_DIR", (base + QStringLiteral("/runtime")).toUtf8());
  qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toUtf8());
  qputenv("TMPDIR", (base + QStringLiteral("/tmp")).toUtf8());
  // The window checks for updates at start: never at the product's server.
  const QString settings = base + QStringLiteral("/data/Lumra Software/LumraTexavo/Setting");
  QDir().mkpath(settings);
  QFile config(settings + QStringLiteral("/Config.ini"));
  if (config.open(QIODevice::WriteOnly)) config.write("[Update]\nServer=https://127.0.0.1:9\n");
}

namespace {

// A hard link (a copy across file systems) of source at target.
bool LinkFile(const QString& source, const QString& target) {
  QDir().mkpath(QFileInfo(target).path());
  // link() will not replace an existing name and QFile::copy will not overwrite, so any earlier
  // target goes first.
  QFile::remove(target);
  return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) ==
             0 ||
         QFile::copy(source, target);
}

bool LinkTree(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    // The target keeps the path below from: with from "/s" and source "/s/a/b.ini" it is to +
    // "/a/b.ini". The first failure stops the walk and leaves the files already linked.
    if (!LinkFile(source, to + source.mid(from.size()))) return false;
  }
  return true;
}

bool WriteIni(const QString& path, const QList<QPair<QString, QString>>& values) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QByteArray text = "[Config]\n";
  for (const auto& [key, value] : values) {
    // Values go in as Base64, the form PreparePackage decodes sfnversion from on reading.
    text += key.toUtf8() + '=' + value.toUtf8().toBase64() + '\n';
  }
  return file.write(text) == text.size();
}

}  // namespace

bool PreparePackage(int port) {
  const QString stage = qEnvironmentVariable("TEXAVO_PACKAGE_STAGE");
  if (stage.isEmpty()) return false;
  const QString home = qEnvironmentVariable("XDG_DATA_HOME") +
                       QStringLiteral("/C5A1C358-E1A2-9D28-3C96-83D8944250CD");
  // Clears whatever an earlier run unpacked, so only the stage's files are present.
  QDir(home).removeRecursively();
  if (!LinkTree(stage, home)) return false;
  const QString packageIni = home + QStringLiteral("/Lumra OrrenPDF/Config.ini");
  QSettings read(packageIni, QSettings::IniFormat);
  const QString version =
      QString::fromUtf8(QByteArray::fromBase64(read.value("Config/sfnversion").toByteArray()));
  QFile::remove(packageIni);  // a link: the build's own file stays as it is
  // Only these two keys are written; any other key the stage's file held is dropped.
  return WriteIni(packageIni, {{"sfnversion", version}, {"port", QString::number(port)}});
}

QString PrepareProgramFolder(int port) {
  const QString program = qEnvironmentVariable("TEXAVO_PROGRAM");
  const QString bin = qEnvironmentVariable("TEXAVO_BIN_DIR");
  if (program.isEmpty() || bin.isEmpty()) return {};
  // This HOME is the private one that UsePrivateEnvironment set.
  const QString folder = qEnvironmentVariable("HOME") + QStringLiteral("/program");
  QString target = folder + QStringLiteral("/Texavo");
  if (!LinkFile(program, target)) return {};
  for (const char* name : {"Config.ini", "orrenPDF.qzip"}) {
    if (!LinkFile(bin + u'/' + QLatin1String(name), folder + u'/' + QLatin1String(name))) return {};
  }
  return PreparePackage(port) ? target : QString();
}

void EndServersOfThisTest(int graceMs) {
  const QString data = qEnvironmentVariable("XDG_DATA_HOME");
  const auto ours = [&data] {
    QList<int> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool isPid = false;
      const int pid = entry.toInt(&isPid);
      if (!isPid) continue;
      const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
      // An empty XDG_DATA_HOME matches nothing, so no process is killed; an unreadable exe link
      // gives an empty target and is skipped.
      if (!data.isEmpty() && exe.startsWith(data + u'/')) pids << pid;
    }
    return pids;
  };
  QElapsedTimer clock;
  clock.start();
  while (!ours().isEmpty() && clock.elapsed() < graceMs) QTest::qWait(100);
  // A fresh scan, so only processes still alive are killed.
  for (int pid : ours()) ::kill(pid, SIGKILL);
}

void InitToolkit() {
  UsePrivateEnvironment();
  ApplyDefaultFont();
  RegisterSystemResources();
}

QString SaveScreenshot(QWidget* widget, const QString& name, QWidget* over) {
  QString folder = qEnvironmentVariable("TEXAVO_SCREENSHOT_DIR");
  if (folder.isEmpty()) folder = QStringLiteral("screenshots");
  QDir().mkpath(folder);
  const QPixmap grab = widget->grab();
  // Filled first so transparent parts of the grab show the backdrop colour; the grab's pixel ratio
  // is copied so drawing at (0, 0) covers the whole image.
  QImage image(grab.size(), QImage::Format_RGB32);
  image.setDevicePixelRatio(grab.devicePixelRatio());
  image.fill(QColor(0xe9, 0xeb, 0xee));
  QPainter painter(&image);
  painter.drawPixmap(0, 0, grab);
  if (over != nullptr && over->isVisible()) {
    // over's top-left goes to global coordinates and back into widget's, so it lands where it
    // shows on screen.
    painter.drawPixmap(widget->mapFromGlobal(over->mapToGlobal(QPoint(0, 0))), over->grab());
  }
  painter.end();
  const QString path = folder + u'/' + name + QStringLiteral(".png");
  return image.save(path) ? path : QString();
}

namespace {

// The next widget that current() gives, other than the one it gives now.
void OnNext(QWidget* (*current)(), const std::function<void(QWidget*)>& action, int timeoutMs) {
  // A QPointer turns null once that widget is destroyed, so a new widget later created at the same
  // address still counts as different.
  QPointer<QWidget> before = current();
  WhenShown(
      [before, current]() -> QWidget* {
        QWidget* now = current();
        return now != before ? now : nullptr;
      },
      action, timeoutMs);
}

}  // namespace

void OnNextModal(const std::function<void(QWidget*)>& action, int timeoutMs) {
  OnNext(&QApplication::activeModalWidget, action, timeoutMs);
}

void OnNextPopup(const std::function<void(QWidget*)>& action, int timeoutMs) {
  OnNext(&QApplication::activePopupWidget, action, timeoutMs);
}

}  // namespace texavo::test
