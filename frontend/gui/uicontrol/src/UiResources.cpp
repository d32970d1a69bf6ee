/*
 * Maps resource ids to Qt resource paths, reads those files, translates resource texts and sets
 * the application font. It also loads the built-in skin table into SkinPool, guarded by
 * g_systemRegistered. ReleaseSystemResources only clears that flag, so a later call to
 * RegisterSystemResources reads the table again.
 */
#include "uicontrol/UiResources.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>

#include "uicontrol/SkinPool.h"

namespace texavo {
namespace {

constexpr char kSystemSkinTable[] = ":/uicontrol/skins.xml";
bool g_systemRegistered = false;

}  // namespace

QString ResourcePath(const QString& id, const QString& defaultType) {
  const qsizetype colon = id.indexOf(u':');
  const QString type = colon < 0 ? defaultType : id.left(colon);
  const QString name = colon < 0 ? id : id.mid(colon + 1);
  // Example: "layout:main" gives ":/layout/main.xml", and "main" with defaultType "dlg" gives
  // ":/dlg/main.xml". A slash in the name is refused, so the file stays inside its type's folder.
  if (type.isEmpty() || name.isEmpty() || name.contains(u'/')) return {};
  return QStringLiteral(":/%1/%2.xml").arg(type, name);
}

bool LoadResource(const QString& id, const QString& defaultType, QByteArray* data) {
  const QString path = ResourcePath(id, defaultType);
  if (path.isEmpty()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  *data = file.readAll();
  return true;
}

QString TranslateResourceText(const QString& context, const QString& text) {
  // An empty text is returned as it is, with no lookup.
  if (text.isEmpty()) return text;
  const QByteArray ctx = (context.isEmpty() ? QString(kResourceTextContext) : context).toUtf8();
  const QByteArray source = text.toUtf8();
  return QCoreApplication::translate(ctx.constData(), source.constData());
}

void ApplyDefaultFont(int pixelSize) {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
  font.setPixelSize(pixelSize);
  font.setStyleStrategy(QFont::PreferAntialias);
  QGuiApplication::setFont(font);
}

void RegisterSystemResources() {
  if (g_systemRegistered) return;
  SkinPool::Instance().LoadTable(kSystemSkinTable);
  g_systemRegistered = true;
}

void ReleaseSystemResources() { g_systemRegistered = false; }

bool SystemResourcesRegistered() { return g_systemRegistered; }

}  // namespace texavo
