/*
 * A horizontal header whose sections come from an items XML string. LoadItems fills an owned item
 * model with translated texts, user data, sort flags, widths and visibility. When matchParent is
 * on, it keeps the declared widths, and FitToWidth spreads them over the header's width on load
 * and on every resize. Painting fills an optional background colour and draws each section with an
 * optional skin and text colour.
 */
#include "uicontrol/SHeaderCtrlEx.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <pugixml.hpp>

#include "uicontrol/LayoutSize.h"
#include "uicontrol/SkinPool.h"
#include "uicontrol/UiResources.h"

namespace texavo {
namespace {

Q_LOGGING_CATEGORY(lcHeader, "texavo.headerex")

constexpr int kUserDataRole = Qt::UserRole;
constexpr int kSortFlagRole = Qt::UserRole + 1;
constexpr int kDefaultWidth = 50;

}  // namespace

SHeaderCtrlEx::SHeaderCtrlEx(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), items_(new QStandardItemModel(this)) {
  setModel(items_);
  setSectionsMovable(false);
  setSectionsClickable(false);
  setHighlightSections(false);
  setStretchLastSection(false);
  setMinimumSectionSize(0);
  setSectionResizeMode(QHeaderView::Fixed);
  setDefaultAlignment(Qt::AlignCenter);
}

bool SHeaderCtrlEx::LoadItems(const QString& xml) {
  const QByteArray bytes = xml.toUtf8();
  pugi::xml_document doc;
  pugi::xml_node root;
  if (doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()))) {
    root = doc.child("items");
  }
  // Unreadable text, or a document without an items root, keeps the current items and returns
  // false.
  if (!root) {
    qCWarning(lcHeader) << objectName() << "has no readable items";
    return false;
  }
  const QString context = QString::fromUtf8(root.attribute("trCtx").value());
  items_->clear();
  declaredWidths_.clear();
  QVector<int> widths;
  QVector<bool> visible;
  for (pugi::xml_node node : root.children("item")) {
    int width = kDefaultWidth;
    const char* widthText = node.attribute("width").value();
    // A missing width gives 50; an unparsable width is reported and also gives 50.
    if (*widthText != '\0' && !ParseLayoutSize(QString::fromUtf8(widthText), &width)) {
      qCWarning(lcHeader) << objectName() << "item width" << widthText << "is invalid";
      width = kDefaultWidth;
    }
    const QString text =
        TranslateResourceText(context, QString::fromUtf8(node.text().get()).trimmed());
    auto* item = new QStandardItem(text);
    // A missing or non-numeric userData or sortFlag reads as 0, and visible defaults to true.
    item->setData(node.attribute("userData").as_uint(0), kUserDataRole);
    item->setData(node.attribute("sortFlag").as_uint(0), kSortFlagRole);
    items_->setHorizontalHeaderItem(static_cast<int>(widths.size()), item);
    widths.push_back(width);
    visible.push_back(node.attribute("visible").as_bool(true));
  }
  // Widths and visibility are applied after the loop, once every section exists.
  for (int i = 0; i < widths.size(); ++i) {
    resizeSection(i, widths[i]);
    setSectionHidden(i, !visible[i]);
  }
  if (matchParent_) {
    declaredWidths_ = widths;
    FitToWidth(width());
  }
  itemsXml_ = xml;
  return true;
}

void SHeaderCtrlEx::setItemsXml(const QString& xml) { LoadItems(xml); }

void SHeaderCtrlEx::setMatchParent(const QString& value) {
  long long number = 0;
  if (!ParseInteger(value, &number)) {
    qCWarning(lcHeader) << objectName() << "refuses matchParent" << value;
    return;
  }
  // Any non-zero integer turns fitting on, and the current section sizes become the declared
  // widths.
  matchParent_ = number != 0;
  declaredWidths_.clear();
  if (matchParent_) {
    for (int i = 0; i < count(); ++i) declaredWidths_.push_back(sectionSize(i));
    FitToWidth(width());
  }
}

void SHeaderCtrlEx::setItemSkin(const QString& skin) {
  itemSkin_ = skin;
  viewport()->update();
}

void SHeaderCtrlEx::setColorText(const QColor& color) {
  colorText_ = color;
  viewport()->update();
}

void SHeaderCtrlEx::setColorBkgnd(const QColor& color) {
  colorBkgnd_ = color;
  viewport()->update();
}

int SHeaderCtrlEx::ItemCount() const { return count(); }

QString SHeaderCtrlEx::ItemText(int index) const {
  const QStandardItem* item = items_->horizontalHeaderItem(index);
  return item ? item->text() : QString();
}

unsigned SHeaderCtrlEx::ItemUserData(int index) const {
  const QStandardItem* item = items_->horizontalHeaderItem(index);
  return item ? item->data(kUserDataRole).toUInt() : 0;
}

unsigned SHeaderCtrlEx::ItemSortFlag(int index) const {
  const QStandardItem* item = items_->horizontalHeaderItem(index);
  return item ? item->data(kSortFlagRole).toUInt() : 0;
}

int SHeaderCtrlEx::DeclaredWidth(int index) const {
  // Returns -1 for an index out of range, and also whenever fitting is off, since the list is then
  // empty.
  return index >= 0 && index < declaredWidths_.size() ? declaredWidths_[index] : -1;
}

void SHeaderCtrlEx::FitToWidth(int available) {
  if (!matchParent_ || declaredWidths_.isEmpty()) return;
  int total = 0;
  for (int w : declaredWidths_) total += w;
  // A section declared with width 0 stretches: the first such section takes the space left over,
  // but only when there is some; all other sections keep their sizes.
  const int stretch = static_cast<int>(declaredWidths_.indexOf(0));
  if (stretch >= 0) {
    if (available > total) resizeSection(stretch, available - total);
    return;
  }
  // Guards the division below against a zero or negative total.
  if (total <= 0) return;
  const int last = static_cast<int>(declaredWidths_.size()) - 1;
  int used = 0;
  for (int i = 0; i < last; ++i) {
    // The product is computed in long long so large widths cannot overflow int before the
    // division.
    const int w = static_cast<int>(static_cast<long long>(declaredWidths_[i]) * available / total);
    resizeSection(i, w);
    used += w;
  }
  // Example: declared widths 100, 50 and 50 with 300 available give 150 and 75, and the last
  // section gets 300 - 225 = 75, absorbing any rounding.
  resizeSection(last, available - used);
}

void SHeaderCtrlEx::resizeEvent(QResizeEvent* event) {
  QHeaderView::resizeEvent(event);
  FitToWidth(event->size().width());
}

void SHeaderCtrlEx::paintEvent(QPaintEvent* event) {
  // The background is filled on the viewport before the base class draws the sections over it.
  if (colorBkgnd_.isValid()) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), colorBkgnd_);
  }
  QHeaderView::paintEvent(event);
}

void SHeaderCtrlEx::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  // With neither a skin nor a text colour, the standard section painting is used.
  if (itemSkin_.isEmpty() && !colorText_.isValid()) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  // Saving and restoring keep this section's pen from carrying over to the next section.
  painter->save();
  if (!itemSkin_.isEmpty()) SkinPool::Instance().Draw(painter, itemSkin_, 0, rect);
  painter->setPen(colorText_.isValid() ? colorText_ : palette().color(QPalette::WindowText));
  painter->drawText(rect, static_cast<int>(defaultAlignment()), ItemText(logicalIndex));
  painter->restore();
}

}  // namespace texavo
