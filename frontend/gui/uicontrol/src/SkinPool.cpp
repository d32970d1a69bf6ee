/*
 * Loads tables of named skin images and draws their frames at any size and pixel ratio. LoadTable
 * reads an XML table into one of two hashes, program_ or system_. Find looks in program_ first, so
 * a program skin hides a system skin of the same name. Each image is a horizontal strip of equal
 * frames, one per state. Render draws one frame at a device size and keeps the result in
 * QPixmapCache. Draw either scales a frame to the target or, when the skin has margins, draws it
 * as a nine-grid.
 */
#include "uicontrol/SkinPool.h"

#include <QtWidgets/qdrawutil.h>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <cmath>
#include <pugixml.hpp>

#include "uicontrol/LayoutSize.h"

namespace texavo {
namespace {

Q_LOGGING_CATEGORY(lcSkin, "texavo.skin")

QSize NaturalSize(const QString& source, bool svg) {
  if (svg) {
    QSvgRenderer renderer(source);
    // An unreadable file gives an empty size, and LoadTable then rejects the skin.
    return renderer.isValid() ? renderer.defaultSize() : QSize();
  }
  return QImageReader(source).size();
}

}  // namespace

SkinPool& SkinPool::Instance() {
  static SkinPool pool;
  return pool;
}

bool SkinPool::LoadTable(const QString& path, Origin origin) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcSkin) << "cannot read the skin table" << path;
    return false;
  }
  const QByteArray bytes = file.readAll();
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()))) {
    qCWarning(lcSkin) << "the skin table does not parse:" << path;
    return false;
  }
  const QString folder = QFileInfo(path).path() + u'/';
  // QHash::insert replaces, so a later entry with the same name, in this table or a later one,
  // overwrites the earlier entry.
  QHash<QString, Skin>& table = origin == Origin::kProgram ? program_ : system_;
  bool allValid = true;
  for (pugi::xml_node node : doc.child("skins").children("skin")) {
    const QString name = QString::fromUtf8(node.attribute("name").value());
    const QString src = QString::fromUtf8(node.attribute("src").value());
    Skin skin;
    skin.source = folder + src;
    skin.svg = src.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    // At least one state, so the divisions by states further on never divide by zero.
    skin.states = std::max(1, node.attribute("states").as_int(1));
    const char* margin = node.attribute("margin").value();
    // An invalid margin only marks the load as failed; the skin is still added with empty margins.
    if (*margin != '\0' && !ParseMargins(QString::fromUtf8(margin), &skin.margins)) {
      qCWarning(lcSkin) << "skin" << name << "has an invalid margin" << margin;
      allValid = false;
    }
    const QSize whole = NaturalSize(skin.source, skin.svg);
    if (name.isEmpty() || src.isEmpty() || whole.isEmpty()) {
      qCWarning(lcSkin) << "skin" << name << "has no readable image" << skin.source;
      allValid = false;
      continue;
    }
    // Integer division: a strip 100 pixels wide with 3 states gives frames 33 pixels wide, and the
    // last pixel is never drawn.
    skin.frameSize = QSize(whole.width() / skin.states, whole.height());
    table.insert(name, skin);
  }
  return allValid;
}

const SkinPool::Skin* SkinPool::Find(const QString& name) const {
  auto it = program_.constFind(name);
  if (it != program_.constEnd()) return &*it;
  it = system_.constFind(name);
  return it != system_.constEnd() ? &*it : nullptr;
}

bool SkinPool::Contains(const QString& name) const { return Find(name) != nullptr; }

int SkinPool::States(const QString& name) const {
  const Skin* skin = Find(name);
  return skin ? skin->states : 0;
}

QSize SkinPool::FrameSize(const QString& name) const {
  const Skin* skin = Find(name);
  return skin ? skin->frameSize : QSize();
}

QPixmap SkinPool::Render(const QString& name, const Skin& skin, int frame, QSize size,
                         qreal dpr) const {
  const QSize device(static_cast<int>(std::lround(size.width() * dpr)),
                     static_cast<int>(std::lround(size.height() * dpr)));
  // The key holds device pixels, so the same frame drawn at another size or pixel ratio is cached
  // separately.
  const QString key = QStringLiteral("texavo-skin/%1/%2/%3x%4")
                          .arg(name)
                          .arg(frame)
                          .arg(device.width())
                          .arg(device.height());
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  QImage image(device, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (skin.svg) {
    QSvgRenderer renderer(skin.source);
    QPainter painter(&image);
    // The whole strip at the frame's scale, shifted so that this frame lands
    // on the image.
    painter.translate(-device.width() * frame, 0);
    // Example: with 3 states, frame 2 and a 40x20 device size, the strip is rendered 120x20 and
    // shifted 80 pixels left, so only the third frame lands on the image.
    renderer.render(&painter, QRectF(0, 0, device.width() * skin.states, device.height()));
  } else {
    QImage strip(skin.source);
    const int w = strip.width() / skin.states;
    // A raster frame is cut out at its natural width and then stretched to the device size,
    // ignoring the aspect ratio.
    image = strip.copy(w * frame, 0, w, strip.height())
                .scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

QPixmap SkinPool::Frame(const QString& name, int frame, qreal devicePixelRatio) const {
  const Skin* skin = Find(name);
  if (skin == nullptr) return {};
  // A frame index out of range is clamped to the first or last frame.
  frame = std::clamp(frame, 0, skin->states - 1);
  return Render(name, *skin, frame, skin->frameSize, devicePixelRatio);
}

bool SkinPool::Draw(QPainter* painter, const QString& name, int frame, const QRect& target) const {
  const Skin* skin = Find(name);
  if (skin == nullptr || target.isEmpty()) return false;
  frame = std::clamp(frame, 0, skin->states - 1);
  const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  if (skin->margins.isNull()) {
    // Without margins the frame is rendered straight at the target's own size.
    const QPixmap pixmap = Render(name, *skin, frame, target.size(), dpr);
    if (pixmap.isNull()) return false;
    painter->drawPixmap(target, pixmap);
    return true;
  }
  // A nine-grid: corners at their own size, edges and centre stretched.
  const QPixmap pixmap = Render(name, *skin, frame, skin->frameSize, dpr);
  if (pixmap.isNull()) return false;
  qDrawBorderPixmap(painter, target, skin->margins, pixmap);
  return true;
}

}  // namespace texavo
