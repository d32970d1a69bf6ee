// The popup window of a menu, its items and separators.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <pugixml.hpp>

#include "uicontrol/LayoutSize.h"
#include "uicontrol/SMenuExFix.h"
#include "uicontrol/SkinPool.h"
#include "uicontrol/UiResources.h"

namespace texavo {
namespace {

Q_LOGGING_CATEGORY(lcMenuRoot, "texavo.menu")

constexpr int kTextRightGap = 16;
constexpr int kArrowWidth = 16;
constexpr int kSepHeight = 3;

QString Attr(const pugi::xml_node& node, const char* name) {
  return QString::fromUtf8(node.attribute(name).value());
}

// A missing attribute counts as success and leaves *dp unchanged; only text that is present but
// does not parse fails.
bool ReadSize(const pugi::xml_node& node, const char* name, int* dp) {
  const QString text = Attr(node, name);
  return text.isEmpty() || ParseLayoutSize(text, dp);
}

void ReadColor(const pugi::xml_node& node, const char* name, QColor* color) {
  const QString text = Attr(node, name);
  // Unknown color names keep the inherited or default value.
  if (!text.isEmpty() && QColor::isValidColorName(text)) *color = QColor::fromString(text);
}

// "size:14" (pixels) of a toolkit font description; other fields keep the
// application font.
QFont ReadFont(const QString& text, QFont font) {
  // For example "size:14,bold:1" gives pixel size 14 and bold. A size that is not positive is
  // ignored, and any bold value other than "1" clears bold.
  for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
    const QStringList pair = part.split(u':');
    if (pair.size() == 2 && pair[0].trimmed() == u"size") {
      const int size = pair[1].trimmed().toInt();
      if (size > 0) font.setPixelSize(size);
    }
    if (pair.size() == 2 && pair[0].trimmed() == u"bold") font.setBold(pair[1].trimmed() == u"1");
  }
  return font;
}

}  // namespace

// ---- SMenuExRootFix -------------------------------------------------------

SMenuExRootFix::SMenuExRootFix(const pugi::xml_node& node, QWidget* owner,
                               const SMenuExRootFix* parentRoot)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  // A submenu starts from its parent menu's style, and its own attributes then override it.
  if (parentRoot != nullptr) style_ = parentRoot->style();
  ReadStyle(node);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  QMargins margin(1, 1, 1, 1);
  const QString marginText = Attr(node, "margin");
  // ReadStyle assigns valid_ outright, so this margin check must come after it or the result would
  // be overwritten.
  if (!marginText.isEmpty() && !ParseMargins(marginText, &margin)) valid_ = false;
  layout->setContentsMargins(margin);
  // Fixes the popup at the layout's size hint, which adjustSize in Popup relies on.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // menuItemFix elements become items and menuSep or sep become separators; other children are
  // ignored.
  for (pugi::xml_node child : node.children()) {
    const std::string name = child.name();
    if (name == "menuItemFix") {
      layout->addWidget(new SMenuExItemFix(this, child));
    } else if (name == "menuSep" || name == "sep") {
      layout->addWidget(new SMenuExSep(this));
    }
  }
  // An invalid menu is still built, and LoadMenu then rejects it through IsValid.
  if (!valid_) qCWarning(lcMenuRoot) << "menu with invalid root attributes";
}

SMenuExRootFix::~SMenuExRootFix() = default;

void SMenuExRootFix::ReadStyle(const pugi::xml_node& node) {
  // String attributes override the inherited style only when present and not empty.
  for (auto [attr, field] :
       {std::pair{"itemSkin", &style_.itemSkin}, std::pair{"checkSkin", &style_.checkSkin},
        std::pair{"sepSkin", &style_.sepSkin}, std::pair{"arrowSkin", &style_.arrowSkin},
        std::pair{"iconSkin", &style_.iconSkin}, std::pair{"trCtx", &style_.trCtx}}) {
    const QString value = Attr(node, attr);
    if (!value.isEmpty()) *field = value;
  }
  // The chain stops at the first size that fails to parse, so later sizes keep their inherited
  // values.
  valid_ = ReadSize(node, "itemHeight", &style_.itemHeight) &&
           ReadSize(node, "iconBarWidth", &style_.iconBarWidth) &&
           ReadSize(node, "textOffset", &style_.textOffset) &&
           ReadSize(node, "minWidth", &style_.minWidth) &&
           ReadSize(node, "subMenuOffset", &style_.subMenuOffset);
  // Without a contextHelpId attribute, the inherited id is kept.
  style_.contextHelpId = node.attribute("contextHelpId").as_int(style_.contextHelpId);
  // Takes "x" or "x,y". y defaults to -1, which paintEvent reads as centering the icon vertically,
  // so "4" gives (4, -1). More than two parts is invalid.
  const QString iconPos = Attr(node, "iconPos");
  if (!iconPos.isEmpty()) {
    const QStringList parts = iconPos.split(u',');
    int x = 0;
    int y = -1;
    if (parts.size() > 2 || !ParseLayoutSize(parts[0], &x) ||
        (parts.size() == 2 && !ParseLayoutSize(parts[1], &y))) {
      qCWarning(lcMenuRoot) << "iconPos" << iconPos << "is invalid";
      valid_ = false;
    } else {
      style_.iconPos = QPoint(x, y);
    }
  }
  ReadColor(node, "colorText", &style_.colorText);
  ReadColor(node, "colorTextSel", &style_.colorTextSel);
  ReadColor(node, "colorItemSel", &style_.colorItemSel);
  ReadColor(node, "colorBkgnd", &style_.colorBkgnd);
  ReadColor(node, "colorBorder", &style_.colorBorder);
  const QString font = Attr(node, "font");
  // The font is built from the application font, not the parent menu's.
  if (!font.isEmpty()) setFont(ReadFont(font, QGuiApplication::font()));
}

QList<SMenuExItemFix*> SMenuExRootFix::Items() const {
  // Takes only direct children of type SMenuExItemFix, so separators and the items of submenus,
  // which are children of item widgets, are left out.
  return findChildren<SMenuExItemFix*>(QString(), Qt::FindDirectChildrenOnly);
}

// Searches depth first and returns the first match. Items without an id attribute all have id 0.
SMenuExItemFix* SMenuExRootFix::FindChildByID(int id) const {
  for (SMenuExItemFix* item : Items()) {
    if (item->Id() == id) return item;
    if (item->SubMenu() != nullptr) {
      if (SMenuExItemFix* inner = item->SubMenu()->FindChildByID(id)) return inner;
    }
  }
  return nullptr;
}

void SMenuExRootFix::SetHotItem(SMenuExItemFix* item) {
  if (hot_ == item) return;
  hot_ = item;
  update();
}

void SMenuExRootFix::OpenSubMenu(SMenuExItemFix* item) {
  // Moving to another item first hides the submenu opened for the previous one.
  if (openSub_ && openSub_ != item->SubMenu()) openSub_->hide();
  SMenuExRootFix* sub = item->SubMenu();
  // Nothing opens for an item without a submenu, an unchoosable item, or a submenu already
  // showing.
  if (sub == nullptr || !item->IsChoosable() || sub->isVisible()) return;
  openSub_ = sub;
  // The submenu's top-left sits at the item's right edge less subMenuOffset, level with the item's
  // top, in global coordinates.
  const QPoint corner = item->mapToGlobal(QPoint(item->width() - style_.subMenuOffset, 0));
  sub->Popup(corner);
}

void SMenuExRootFix::Popup(const QPoint& pos) {
  // adjustSize runs first so the clamping below uses the real size.
  adjustSize();
  QRect geometry(pos, size());
  // Clamps into the screen's available area, right and bottom first, then left and top, so a popup
  // larger than the area stays pinned at its top-left. For example, with area right 1919, width
  // 200 and x 1800, the popup moves to left 1720.
  if (QScreen* screen = QGuiApplication::screenAt(pos)) {
    const QRect area = screen->availableGeometry();
    if (geometry.right() > area.right()) geometry.moveRight(area.right());
    if (geometry.bottom() > area.bottom()) geometry.moveBottom(area.bottom());
    if (geometry.left() < area.left()) geometry.moveLeft(area.left());
    if (geometry.top() < area.top()) geometry.moveTop(area.top());
  }
  move(geometry.topLeft());
  hot_ = nullptr;
  show();
}

void SMenuExRootFix::MoveHot(int step) {
  const QList<SMenuExItemFix*> items = Items();
  if (items.isEmpty()) return;
  // With no hot item, the start sits just outside the list so the first step lands on the first or
  // last item. At most one full lap is tried, wrapping around; with 3 items, no hot item and step
  // -1, the start is 3 and the first candidate is (3 - 1 + 3) % 3 = 2. With no choosable item, hot
  // stays unchanged.
  qsizetype index = hot_ ? items.indexOf(hot_) : (step > 0 ? -1 : items.size());
  for (qsizetype tries = 0; tries < items.size(); ++tries) {
    index = (index + step + items.size()) % items.size();
    if (items[index]->IsChoosable()) {
      SetHotItem(items[index]);
      return;
    }
  }
}

void SMenuExRootFix::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Down:
      MoveHot(1);
      return;
    case Qt::Key_Up:
      MoveHot(-1);
      return;
    case Qt::Key_Right:
      if (hot_ && hot_->SubMenu()) OpenSubMenu(hot_);
      return;
    case Qt::Key_Left:
    case Qt::Key_Escape:
      // Left closes only a submenu, whose parent widget is an item; on the outermost menu it does
      // nothing. Escape closes this level.
      if (event->key() == Qt::Key_Left &&
          qobject_cast<SMenuExItemFix*>(parentWidget()) == nullptr) {
        return;
      }
      hide();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (hot_ && hot_->SubMenu()) {
        OpenSubMenu(hot_);
      } else {
        Choose(hot_);
      }
      return;
    default:
      break;
  }
  const QString text = event->text();
  // Single printable keys are matched against item hot keys without regard to case, and the first
  // choosable match is chosen.
  if (text.size() == 1 && text[0].isPrint()) {
    for (SMenuExItemFix* item : Items()) {
      if (item->IsChoosable() && item->HotKey().toLower() == text[0].toLower()) {
        Choose(item);
        return;
      }
    }
  }
  QWidget::keyPressEvent(event);
}

void SMenuExRootFix::hideEvent(QHideEvent* event) {
  // Hiding cascades down through open submenus, and closed is emitted on every hide;
  // TrackPopupMenu's loop quits on the root's.
  if (openSub_) openSub_->hide();
  QWidget::hideEvent(event);
  emit closed();
}

void SMenuExRootFix::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The border is inset by one pixel so its right and bottom edges fall inside the widget.
  painter.fillRect(rect(), style_.colorBkgnd);
  if (style_.colorBorder.isValid()) {
    painter.setPen(style_.colorBorder);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

// ---- SMenuExItemFix -------------------------------------------------------

SMenuExItemFix::SMenuExItemFix(SMenuExRootFix* root, const pugi::xml_node& node)
    : QWidget(root), root_(root) {
  // A missing id gives 0. The text comes from the "text" attribute, else the element's trimmed
  // text, and is translated in the root's trCtx context.
  id_ = node.attribute("id").as_int(0);
  data_ = node.attribute("data").as_ullong(0);
  QString text = Attr(node, "text");
  if (text.isEmpty()) text = QString::fromUtf8(node.child_value()).trimmed();
  text_ = TranslateResourceText(root->style().trCtx, text);
  icon_ = node.attribute("icon").as_int(-1);
  // A radio item starts out checked, like a checked item, and is drawn with the radio mark.
  checked_ = node.attribute("check").as_bool(false) || node.attribute("radio").as_bool(false);
  radio_ = node.attribute("radio").as_bool(false);
  const QString hotKey = Attr(node, "hotKey");
  // Only the first character of hotKey is used.
  if (!hotKey.isEmpty()) hotKey_ = hotKey[0];
  if (pugi::xml_node img = node.child("img")) iconSkin_ = Attr(img, "skin");
  // An item with nested menuItemFix children builds its submenu from its own node, parented to
  // this item and inheriting the root's style.
  if (node.child("menuItemFix")) subMenu_ = new SMenuExRootFix(node, this, root);
  setMouseTracking(true);
  // show="0" hides the item, which takes it out of the layout and makes it unchoosable.
  if (!node.attribute("show").as_bool(true)) setVisible(false);
}

SMenuExItemFix::~SMenuExItemFix() = default;

void SMenuExItemFix::SetText(const QString& text) {
  text_ = text;
  updateGeometry();
  update();
}

void SMenuExItemFix::SetCheck(bool checked) {
  checked_ = checked;
  update();
}

// isHidden reflects an explicit hide of this item, not whether the menu is showing.
bool SMenuExItemFix::IsChoosable() const { return !isHidden() && isEnabled(); }

QSize SMenuExItemFix::sizeHint() const {
  const SMenuExRootFix::Style& style = root_->style();
  // For example, iconBarWidth 24, textOffset 4 and 60 pixels of text with no submenu give 24 + 4 +
  // 60 + 16 = 104. With minWidth 150 and margins of 1 and 1, the inner minimum is 148, so the
  // width is 148.
  int width = style.iconBarWidth + style.textOffset + fontMetrics().horizontalAdvance(text_) +
              kTextRightGap + (subMenu_ ? kArrowWidth : 0);
  const int inner = style.minWidth - root_->layout()->contentsMargins().left() -
                    root_->layout()->contentsMargins().right();
  return QSize(std::max(width, inner), style.itemHeight);
}

void SMenuExItemFix::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // Hovering a choosable item makes it hot and opens its submenu, or closes another item's
  // submenu.
  if (!IsChoosable()) return;
  root_->SetHotItem(this);
  root_->OpenSubMenu(this);
}

void SMenuExItemFix::mouseReleaseEvent(QMouseEvent* event) {
  // Choosing needs a left release inside the item's rectangle.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    root_->Choose(this);
  }
}

void SMenuExItemFix::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  SkinPool& pool = SkinPool::Instance();
  const SMenuExRootFix::Style& style = root_->style();
  const bool hot = root_->HotItem() == this;
  if (!style.itemSkin.isEmpty()) {
    // Frames of itemSkin: 0 normal, 1 hot, 2 disabled. Without a skin, only the hot item gets a
    // fill.
    pool.Draw(&painter, style.itemSkin, !isEnabled() ? 2 : (hot ? 1 : 0), rect());
  } else if (hot) {
    painter.fillRect(rect(), style.colorItemSel);
  }

  // The icon: the item's own image, else its frame of the root's image list.
  const QString skin = !iconSkin_.isEmpty() ? iconSkin_ : (icon_ >= 0 ? style.iconSkin : QString());
  if (!skin.isEmpty() && pool.Contains(skin)) {
    const QSize size = pool.FrameSize(skin);
    // A non-negative iconPos coordinate is used as given; otherwise the icon is centered in the
    // icon bar across and in the item's height down.
    const int x =
        style.iconPos.x() >= 0 ? style.iconPos.x() : (style.iconBarWidth - size.width()) / 2;
    const int y = style.iconPos.y() >= 0 ? style.iconPos.y() : (height() - size.height()) / 2;
    // The item's own image uses frame 0, and the shared image list uses the item's icon number as
    // the frame.
    pool.Draw(&painter, skin, iconSkin_.isEmpty() ? icon_ : 0, QRect(QPoint(x, y), size));
  }

  // Disabled text uses a fixed gray; hot text uses colorTextSel when that color is valid.
  const QColor text = !isEnabled()                            ? QColor(0xbb, 0xbb, 0xbb)
                      : (hot && style.colorTextSel.isValid()) ? style.colorTextSel
                                                              : style.colorText;
  // The mark is centered in the icon bar. checkSkin frame 1 is used for radio and frame 0 for
  // check; without that skin, a dot or a drawn tick is used.
  if (checked_) {
    const QRect bar(0, 0, style.iconBarWidth, height());
    if (!style.checkSkin.isEmpty() && pool.Contains(style.checkSkin)) {
      QRect mark(QPoint(), pool.FrameSize(style.checkSkin));
      mark.moveCenter(bar.center());
      pool.Draw(&painter, style.checkSkin, radio_ ? 1 : 0, mark);
    } else if (radio_) {
      painter.setBrush(text);
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(bar.center(), 3, 3);
    } else {
      QPainterPath tick;
      const QPointF c = bar.center();
      tick.moveTo(c + QPointF(-4, 0));
      tick.lineTo(c + QPointF(-1, 3));
      tick.lineTo(c + QPointF(4, -3));
      painter.setPen(QPen(text, 1.5));
      painter.drawPath(tick);
    }
  }

  painter.setPen(text);
  // The text starts after the icon bar and text offset and is centered vertically.
  const int x = style.iconBarWidth + style.textOffset;
  painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);

  if (subMenu_ != nullptr) {
    // The arrow occupies the rightmost kArrowWidth pixels; arrowSkin frame 1 marks the hot item.
    const QRect arrow(width() - kArrowWidth, 0, kArrowWidth, height());
    if (!style.arrowSkin.isEmpty() && pool.Contains(style.arrowSkin)) {
      QRect mark(QPoint(), pool.FrameSize(style.arrowSkin));
      mark.moveCenter(arrow.center());
      pool.Draw(&painter, style.arrowSkin, hot ? 1 : 0, mark);
    } else {
      const QPointF c = arrow.center();
      painter.setPen(QPen(text, 1.2));
      painter.drawPolyline(QPolygonF{c + QPointF(-2, -4), c + QPointF(2, 0), c + QPointF(-2, 4)});
    }
  }
}

// ---- SMenuExSep -----------------------------------------------------------

SMenuExSep::SMenuExSep(SMenuExRootFix* root) : QWidget(root), root_(root) {}

// The height is the sepSkin frame's height, or kSepHeight without one, and width 0 lets the layout
// stretch it.
QSize SMenuExSep::sizeHint() const {
  const QString& skin = root_->style().sepSkin;
  const QSize size = skin.isEmpty() ? QSize() : SkinPool::Instance().FrameSize(skin);
  return QSize(0, size.isEmpty() ? kSepHeight : size.height());
}

void SMenuExSep::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QString& skin = root_->style().sepSkin;
  // When the skin is drawn, nothing else is; otherwise a border-colored line runs across the
  // middle, from the icon bar's edge to the right.
  if (!skin.isEmpty() && SkinPool::Instance().Draw(&painter, skin, 0, rect())) return;
  painter.setPen(root_->style().colorBorder);
  const int y = height() / 2;
  painter.drawLine(root_->style().iconBarWidth, y, width(), y);
}

}  // namespace texavo
