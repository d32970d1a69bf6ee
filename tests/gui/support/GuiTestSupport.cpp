#include "GuiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "uicontrol/UiResources.h"

namespace texavo::test {
namespace {

// Polls every 10 ms until find() gives a visible widget, then runs action once.
void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> action,
               int timeoutMs) {
  auto* timer = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [=] {
    QWidget* widget = find();
    if (widget != nullptr && widget->isVisible()) {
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
  static QTemporaryDir* root = nullptr;  // lives until the process ends
  if (root != nullptr) return;
  root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/texavo-gui-test-XXXXXX"));
  const QString base = root->path();
  for (const char* folder : {"home", "runtime", "data", "config", "cache", "tmp"}) {
    QDir().mkpath(base + u'/' + QLatin1String(folder));
  }
  QFile::setPermissions(base + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("HOME", (base + QStringLiteral("/home")).toUtf8());
  qputenv("XDG_RUNTIME_DIR", (base + QStringLiteral("/runtime")).toUtf8());
  qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toUtf8());
  qputenv("TMPDIR", (base + QStringLiteral("/tmp")).toUtf8());
}

void InitToolkit() {
  UsePrivateEnvironment();
  ApplyDefaultFont();
  RegisterSystemResources();
}

QString SaveScreenshot(QWidget* widget, const QString& name) {
  QString folder = qEnvironmentVariable("TEXAVO_SCREENSHOT_DIR");
  if (folder.isEmpty()) folder = QStringLiteral("screenshots");
  QDir().mkpath(folder);
  const QPixmap grab = widget->grab();
  QImage image(grab.size(), QImage::Format_RGB32);
  image.setDevicePixelRatio(grab.devicePixelRatio());
  image.fill(QColor(0xe9, 0xeb, 0xee));
  QPainter painter(&image);
  painter.drawPixmap(0, 0, grab);
  painter.end();
  const QString path = folder + u'/' + name + QStringLiteral(".png");
  return image.save(path) ? path : QString();
}

void OnNextModal(std::function<void(QWidget*)> action, int timeoutMs) {
  QPointer<QWidget> before = QApplication::activeModalWidget();
  WhenShown(
      [before]() -> QWidget* {
        QWidget* now = QApplication::activeModalWidget();
        return now != before ? now : nullptr;
      },
      std::move(action), timeoutMs);
}

void OnNextPopup(std::function<void(QWidget*)> action, int timeoutMs) {
  QPointer<QWidget> before = QApplication::activePopupWidget();
  WhenShown(
      [before]() -> QWidget* {
        QWidget* now = QApplication::activePopupWidget();
        return now != before ? now : nullptr;
      },
      std::move(action), timeoutMs);
}

}  // namespace texavo::test
