/*
 * A skinned push button that draws a background skin, an optional icon and a text. Attributes
 * arrive as strings through SetAttribute, either directly or from the property setters via
 * SetOrWarn. Attributes that change the content size call Changed to redo the geometry. Painting
 * picks a state from enabled, pressed, checked and hover, and cross-fades the normal and hover
 * background frames over 150 ms. It then places the icon and text by the draw mode inside the
 * padded rectangle, shifted by pushOffset when pressed.
 */
#include "uicontrol/SButtonEx.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QVariantAnimation>
#include <array>

#include "uicontrol/LayoutSize.h"
#include "uicontrol/SkinPool.h"

namespace texavo {
namespace {

Q_LOGGING_CATEGORY(lcButton, "texavo.buttonex")

constexpr std::array<const char*, 5> kModeNames = {"freeDraw", "vertIconText", "vertTextIcon",
                                                   "horzIconText", "horzTextIcon"};
constexpr int kFadeMs = 150;

QString PairText(QPoint p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

}  // namespace

SButtonEx::SButtonEx(QWidget* parent) : QAbstractButton(parent) {
  // Without WA_Hover the button gets no HoverEnter or HoverLeave events, so the fade would never
  // run.
  setAttribute(Qt::WA_Hover);
  fade_ = new QVariantAnimation(this);
  fade_->setDuration(kFadeMs);
  // Each animation step stores a level from 0 (normal) to 1 (hover) and repaints; paintEvent reads
  // this level while the animation runs.
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    hoverLevel_ = value.toReal();
    update();
  });
}

SButtonEx::~SButtonEx() = default;

// Returns false for an unknown name or a value that does not parse, and in that case changes
// nothing.
bool SButtonEx::SetAttribute(const QString& name, const QString& value) {
  if (name == u"drawMode") {
    for (size_t i = 0; i < kModeNames.size(); ++i) {
      if (value == QLatin1String(kModeNames[i])) {
        // A name's position in kModeNames is its DrawMode value, so the list has to keep the
        // enum's order.
        drawMode_ = static_cast<DrawMode>(i);
        Changed();
        return true;
      }
    }
    return false;
  }
  if (name == u"iconPos" || name == u"textPos") {
    QPoint pos;
    // Positions are layout sizes, so "4dp,2" is accepted; pushOffset below takes only plain
    // integers.
    if (!ParseLayoutSizePair(value, &pos)) return false;
    (name == u"iconPos" ? iconPos_ : textPos_) = pos;
    Changed();
    return true;
  }
  if (name == u"pushOffset") {
    QPoint offset;
    if (!ParseIntPair(value, &offset)) return false;
    pushOffset_ = offset;
    // The push offset does not enter sizeHint, so a repaint is enough here; the same holds for
    // iconIndex.
    update();
    return true;
  }
  if (name == u"sepSize") {
    int dp = 0;
    if (!ParseLayoutSize(value, &dp)) return false;
    sepSize_ = dp;
    Changed();
    return true;
  }
  if (name == u"padding") {
    QMargins margins;
    if (!ParseMargins(value, &margins)) return false;
    setContentsMargins(margins);
    Changed();
    return true;
  }
  if (name == u"iconIndex") {
    long long index = 0;
    // -1 makes the icon frame follow the button state; any other value picks a fixed frame.
    if (!ParseInteger(value, &index) || index < -1 || index > 0xffff) return false;
    iconIndex_ = static_cast<int>(index);
    update();
    return true;
  }
  if (name == u"icon" || name == u"skin") {
    (name == u"icon" ? iconSkin_ : skin_) = value;
    Changed();
    return true;
  }
  static const QString kColorNames[4] = {
      QStringLiteral("colorText"), QStringLiteral("colorTextHover"),
      QStringLiteral("colorTextPush"), QStringLiteral("colorTextDisable")};
  // The loop index is the State value: colorText is normal, followed by hover, pushed and
  // disabled.
  for (int state = 0; state < 4; ++state) {
    if (name == kColorNames[state]) {
      const QColor color = QColor::fromString(value);
      if (!color.isValid()) return false;
      SetTextColor(static_cast<State>(state), color);
      return true;
    }
  }
  return false;
}

QString SButtonEx::drawModeName() const { return QLatin1String(kModeNames[drawMode_]); }

// Layouts and style sheets set attributes through properties; a refused value
// is reported, and the attribute keeps its value.
void SButtonEx::SetOrWarn(const char* name, const QString& value) {
  if (!SetAttribute(QLatin1String(name), value)) {
    qCWarning(lcButton) << objectName() << "refuses" << name << value;
  }
}

void SButtonEx::SetTextColor(State state, const QColor& color) {
  colors_[state] = color;
  update();
}

void SButtonEx::setDrawMode(const QString& mode) { SetOrWarn("drawMode", mode); }
void SButtonEx::setIconPos(const QString& pos) { SetOrWarn("iconPos", pos); }
void SButtonEx::setTextPos(const QString& pos) { SetOrWarn("textPos", pos); }
void SButtonEx::setPushOffset(const QString& offset) { SetOrWarn("pushOffset", offset); }
void SButtonEx::setPadding(const QString& padding) { SetOrWarn("padding", padding); }
void SButtonEx::setSkin(const QString& skin) { SetOrWarn("skin", skin); }
void SButtonEx::setIconSkin(const QString& skin) { SetOrWarn("icon", skin); }

void SButtonEx::setIconIndex(int index) {
  // Values below -1 become -1, so they too make the frame follow the state.
  iconIndex_ = std::max(-1, index);
  update();
}

void SButtonEx::setSepSize(int dp) {
  sepSize_ = dp;
  Changed();
}

void SButtonEx::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void SButtonEx::setColorText(const QColor& color) { SetTextColor(kStateNormal, color); }
void SButtonEx::setColorTextHover(const QColor& color) { SetTextColor(kStateHover, color); }
void SButtonEx::setColorTextPush(const QColor& color) { SetTextColor(kStatePushed, color); }
void SButtonEx::setColorTextDisable(const QColor& color) { SetTextColor(kStateDisabled, color); }

QString SButtonEx::iconPosText() const { return PairText(iconPos_); }
QString SButtonEx::textPosText() const { return PairText(textPos_); }
QString SButtonEx::pushOffsetText() const { return PairText(pushOffset_); }
QString SButtonEx::paddingText() const {
  const QMargins m = contentsMargins();
  return QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
}

void SButtonEx::Changed() {
  updateGeometry();
  update();
}

SButtonEx::State SButtonEx::CurrentState() const {
  // The order sets the priority: a disabled button never shows pushed, and a checked button under
  // the mouse shows pushed rather than hover.
  if (!isEnabled()) return kStateDisabled;
  if (isDown() || isChecked()) return kStatePushed;
  if (underMouse()) return kStateHover;
  return kStateNormal;
}

QSize SButtonEx::IconSize() const {
  if (iconSkin_.isEmpty()) return {0, 0};
  const QSize size = SkinPool::Instance().FrameSize(iconSkin_);
  // An unknown skin has an empty frame size and counts as no icon, which also drops the separator.
  return size.isEmpty() ? QSize(0, 0) : size;
}

QSize SButtonEx::TextSize() const {
  if (text().isEmpty()) return {0, 0};
  return fontMetrics().size(0, text());
}

// The content group plus the padding. Example: horzIconText with a 16x16 icon, sepSize 4 and text
// 40x14 gives 60x16 before the contents margins are added. freeDraw takes the box that spans both
// rectangles, measured from the content origin.
QSize SButtonEx::sizeHint() const {
  const QSize icon = IconSize();
  const QSize text = TextSize();
  const int sep = icon.isEmpty() ? 0 : sepSize_;
  QSize size;
  switch (drawMode_) {
    case kFreeDraw:
      size = QSize(std::max(textPos_.x() + text.width(), iconPos_.x() + icon.width()),
                   std::max(textPos_.y() + text.height(), iconPos_.y() + icon.height()));
      break;
    case kHorzIconText:
    case kHorzTextIcon:
      size = QSize(icon.width() + sep + text.width(), std::max(text.height(), icon.height()));
      break;
    case kVertIconText:
    case kVertTextIcon:
      size = QSize(std::max(text.width(), icon.width()), icon.height() + sep + text.height());
      break;
  }
  const QMargins m = contentsMargins();
  return size.grownBy(m);
}

bool SButtonEx::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
      // Restarting from the current level keeps the fade smooth when the mouse leaves early: at
      // level 0.6 the fade runs back from 0.6 to 0.
      fade_->stop();
      fade_->setStartValue(hoverLevel_);
      fade_->setEndValue(event->type() == QEvent::HoverEnter ? 1.0 : 0.0);
      fade_->start();
      break;
    case QEvent::FontChange:
      // A new font changes the text size and therefore the size hint.
      updateGeometry();
      break;
    default:
      break;
  }
  return QAbstractButton::event(event);
}

void SButtonEx::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  SkinPool& pool = SkinPool::Instance();
  const State state = CurrentState();

  // 1. Background, cross-faded between normal and hover while animating.
  if (!skin_.isEmpty()) {
    if (state == kStateNormal || state == kStateHover) {
      // When no fade is running, the level follows the state: 1 for hover, 0 for normal.
      const qreal level = fade_->state() == QAbstractAnimation::Running
                              ? hoverLevel_
                              : (state == kStateHover ? 1.0 : 0.0);
      // The normal frame lies under the hover frame, and the hover frame is drawn with the level
      // as its opacity.
      if (level < 1.0) pool.Draw(&painter, skin_, kStateNormal, rect());
      if (level > 0.0) {
        painter.setOpacity(level);
        pool.Draw(&painter, skin_, kStateHover, rect());
        painter.setOpacity(1.0);
      }
    } else {
      // Pushed and disabled draw the frame whose number equals their state; the pool clamps frame
      // numbers above the skin's count.
      pool.Draw(&painter, skin_, state, rect());
    }
  }

  // 2. Content rectangle and group size.
  const bool pushed = state == kStatePushed;
  QRect content = contentsRect();
  if (pushed) content.translate(pushOffset_);
  // The group is the size hint without the padding: icon, separator and text together, centred
  // through left and top.
  const QSize group = sizeHint().shrunkBy(contentsMargins());
  const QSize icon = IconSize();
  const QSize text = TextSize();
  const int sep = icon.isEmpty() ? 0 : sepSize_;

  // 3. and 4. Placement.
  QRect iconRect(QPoint(), icon);
  QRect textRect(QPoint(), text);
  const int left = content.left() + (content.width() - group.width()) / 2;
  const int top = content.top() + (content.height() - group.height()) / 2;
  const auto centreV = [&](QRect* r, int x) {
    r->moveTo(x, content.top() + (content.height() - r->height()) / 2);
  };
  const auto centreH = [&](QRect* r, int y) {
    r->moveTo(content.left() + (content.width() - r->width()) / 2, y);
  };
  switch (drawMode_) {
    case kFreeDraw: {
      iconRect.moveTo(content.topLeft() + iconPos_);
      // Free draw centres the text on the whole widget rather than on the shifted content, so the
      // push offset is added here by hand.
      textRect.moveCenter(rect().center());
      textRect.translate(textPos_ + (pushed ? pushOffset_ : QPoint()));
      break;
    }
    case kHorzIconText:
      centreV(&iconRect, left);
      centreV(&textRect, left + icon.width() + sep);
      break;
    case kHorzTextIcon:
      centreV(&textRect, left);
      centreV(&iconRect, left + text.width() + sep);
      break;
    case kVertIconText:
      centreH(&iconRect, top);
      centreH(&textRect, top + icon.height() + sep);
      break;
    case kVertTextIcon:
      centreH(&textRect, top);
      centreH(&iconRect, top + text.height() + sep);
      break;
  }
  if (!icon.isEmpty()) {
    pool.Draw(&painter, iconSkin_, iconIndex_ == -1 ? static_cast<int>(state) : iconIndex_,
              iconRect);
  }
  if (!text.isEmpty()) {
    QColor color = colors_[state];
    // The text colour falls back from the state's colour to the normal colour, then to the
    // palette's ButtonText.
    if (!color.isValid()) color = colors_[kStateNormal];
    if (!color.isValid()) color = palette().color(QPalette::ButtonText);
    painter.setPen(color);
    painter.drawText(textRect, static_cast<int>(alignment_), this->text());
  }
}

}  // namespace texavo
