/*
 * A scrolled multi-column list whose rows are child widgets filled by an adapter. It keeps a pool
 * of row windows in the viewport, only as many as the visible rows plus two, and rebinds them to
 * row numbers as the view scrolls; each window's row is stored in its "itemIndex" property. An
 * SHeaderCtrlEx sits in a margin above the viewport and supplies the column positions, and each
 * row's cells, found by the adapter's column names, are placed over its sections. Hover and
 * selection are held as row numbers and painted as filled bands in the viewport behind the row
 * windows.
 */
#include "uicontrol/SMcListViewEx.h"

#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "uicontrol/SHeaderCtrlEx.h"

namespace texavo {
namespace {

constexpr char kItemIndex[] = "itemIndex";

// Gives the row a pooled window is bound to; a parked window holds -1.
int IndexOf(const QWidget* rowWindow) { return rowWindow->property(kItemIndex).toInt(); }

}  // namespace

QString SMcAdapterBase::GetColumnName(int column) const {
  // Columns 0 and 1 become "col1" and "col2"; LayoutCells looks up direct children of a row window
  // by these object names.
  return QStringLiteral("col%1").arg(column + 1);
}

SMcListViewEx::SMcListViewEx(QWidget* parent) : QAbstractScrollArea(parent) {
  // Input method handling is turned off on both the list and its viewport, and inputMethodEvent
  // swallows any such event that still arrives.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setAttribute(Qt::WA_InputMethodEnabled, false);
}

SMcListViewEx::~SMcListViewEx() = default;

void SMcListViewEx::SetAdapter(SMcAdapterBase* adapter) {
  // Drops every connection from the old adapter to this list, so it stops driving the view.
  if (adapter_) disconnect(adapter_, nullptr, this, nullptr);
  adapter_ = adapter;
  if (adapter_) {
    connect(adapter_, &SMcAdapterBase::dataSetChanged, this, &SMcListViewEx::OnDataChanged);
    connect(adapter_, &SMcAdapterBase::dataSetInvalidated, this, &SMcListViewEx::RefillRows);
  }
  // Runs even with a null adapter, which clears selection and hover and hides every row.
  OnDataChanged();
}

SHeaderCtrlEx* SMcListViewEx::Header() {
  if (header_ == nullptr) {
    // A header created as a direct child is adopted on first use.
    if (auto* child = findChild<SHeaderCtrlEx*>(QString(), Qt::FindDirectChildrenOnly)) {
      SetHeader(child);
    }
  }
  return header_;
}

void SMcListViewEx::SetHeader(SHeaderCtrlEx* header) {
  if (header_ == header) return;
  if (header_) disconnect(header_, nullptr, this, nullptr);
  header_ = header;
  if (header_ == nullptr) {
    setViewportMargins(0, 0, 0, 0);
    return;
  }
  if (header_->parentWidget() != this) header_->setParent(this);
  // The layout's height for the header stays its height.
  header_->setFixedHeight(header_->height() > 0 ? header_->height() : header_->sizeHint().height());
  // Column resizes only re-place the cells; row contents are not fetched again.
  connect(header_, &QHeaderView::sectionResized, this, [this] { LayoutRows(false); });
  // The top viewport margin leaves the strip that PlaceHeader puts the header into.
  setViewportMargins(0, HeaderHeight(), 0, 0);
  PlaceHeader();
  header_->show();
}

int SMcListViewEx::HeaderHeight() const { return header_ ? header_->height() : 0; }

void SMcListViewEx::setItemHeight(int dp) {
  // Clamped to at least 1 because itemHeight_ is a divisor in HitTest and LayoutRows.
  itemHeight_ = std::max(1, dp);
  OnDataChanged();
}

void SMcListViewEx::setColorItemHover(const QColor& color) {
  colorHover_ = color;
  viewport()->update();
}

void SMcListViewEx::setColorItemSel(const QColor& color) {
  colorSel_ = color;
  viewport()->update();
}

void SMcListViewEx::SetSel(int row, bool notify) {
  const int count = adapter_ ? adapter_->getCount() : 0;
  // A row outside 0..count-1 becomes -1, meaning no selection; for example, with 5 rows SetSel(7)
  // clears the selection. No signal is sent when nothing changes.
  if (row < -1 || row >= count) row = -1;
  if (row == sel_) return;
  const int old = sel_;
  sel_ = row;
  viewport()->update();
  if (notify) emit selChanged(old, row);
}

int SMcListViewEx::HitTest(const QPoint& viewportPos) const {
  if (!adapter_ || viewportPos.y() < 0) return -1;
  // Adds the scroll offset before dividing: with itemHeight_ 20, scroll 50 and y 15, (15 + 50) /
  // 20 gives row 3.
  const int row = (viewportPos.y() + verticalScrollBar()->value()) / itemHeight_;
  return row < adapter_->getCount() ? row : -1;
}

QRect SMcListViewEx::RowRect(int row) const {
  // The band is as wide as the larger of the viewport and the header's total length, so a
  // highlight spans every column even under horizontal scrolling.
  const int width = std::max(viewport()->width(), header_ ? header_->length() : 0);
  return QRect(-horizontalScrollBar()->value(), row * itemHeight_ - verticalScrollBar()->value(),
               width, itemHeight_);
}

QWidget* SMcListViewEx::RowWindow(int row) const {
  // Only visible windows count, because parked windows are hidden.
  for (QWidget* window : rowWindows_) {
    if (window->isVisible() && IndexOf(window) == row) return window;
  }
  return nullptr;
}

int SMcListViewEx::RowOf(const QWidget* widget) const {
  // Walks up from the widget to the pooled row window that holds it; gives -1 when the widget is
  // not inside a row.
  for (; widget != nullptr && widget != viewport(); widget = widget->parentWidget()) {
    if (widget->parentWidget() == viewport() && rowWindows_.contains(widget)) {
      return IndexOf(widget);
    }
  }
  return -1;
}

void SMcListViewEx::EnsureVisible(int row) {
  const int top = row * itemHeight_;
  QScrollBar* bar = verticalScrollBar();
  // Scrolls as little as possible. With itemHeight_ 20, viewport height 100 and scroll 0, row 6
  // has top 120 and bottom 140, which is past 100, so the value becomes 40.
  if (top < bar->value()) {
    bar->setValue(top);
  } else if (top + itemHeight_ > bar->value() + viewport()->height()) {
    bar->setValue(top + itemHeight_ - viewport()->height());
  }
}

void SMcListViewEx::FirePageMenu(int row, const QPoint& screenPos) {
  emit pageMenu(row, screenPos);
}

void SMcListViewEx::OnDataChanged() {
  const int count = adapter_ ? adapter_->getCount() : 0;
  // Indexes past the new row count are dropped.
  if (sel_ >= count) sel_ = -1;
  if (hover_ >= count) hover_ = -1;
  UpdateScrollBars();
  LayoutRows(true);
}

void SMcListViewEx::RefillRows() { LayoutRows(true); }

void SMcListViewEx::UpdateScrollBars() {
  const int count = adapter_ ? adapter_->getCount() : 0;
  QScrollBar* v = verticalScrollBar();
  // Scrollable height is all rows minus the viewport; 10 rows of 20 in a 150 viewport give a range
  // of 0 to 50.
  v->setRange(0, std::max(0, count * itemHeight_ - viewport()->height()));
  v->setPageStep(viewport()->height());
  v->setSingleStep(itemHeight_);
  QScrollBar* h = horizontalScrollBar();
  const int length = header_ ? header_->length() : 0;
  h->setRange(0, std::max(0, length - viewport()->width()));
  h->setPageStep(viewport()->width());
}

void SMcListViewEx::PlaceHeader() {
  if (header_ == nullptr) return;
  const QRect vp = viewport()->geometry();
  // Places the header in the margin strip just above the viewport, and setOffset shifts its
  // sections by the horizontal scroll.
  header_->setGeometry(vp.left(), vp.top() - HeaderHeight(), vp.width(), HeaderHeight());
  header_->setOffset(horizontalScrollBar()->value());
}

void SMcListViewEx::LayoutRows(bool refill) {
  Header();
  const int count = adapter_ ? adapter_->getCount() : 0;
  // The first row is the one under the scroll value. Two rows are added to the viewport's row
  // count to cover partly shown rows at the top and bottom, capped by the rows left. For example,
  // height 100, itemHeight_ 20, scroll 30 and 50 rows give first 1 and visible min(49, 7) = 7.
  const int first = verticalScrollBar()->value() / itemHeight_;
  const int visible =
      count == 0 ? 0 : std::min(count - first, viewport()->height() / itemHeight_ + 2);
  // The pool only grows; windows beyond visible are hidden and parked below. The event filter lets
  // row windows report hover.
  while (rowWindows_.size() < visible) {
    auto* window = new QWidget(viewport());
    window->setProperty(kItemIndex, -1);
    window->installEventFilter(this);
    rowWindows_.push_back(window);
  }
  for (int i = 0; i < rowWindows_.size(); ++i) {
    QWidget* window = rowWindows_[i];
    if (i >= visible) {
      window->hide();
      window->setProperty(kItemIndex, -1);
      continue;
    }
    const int row = first + i;
    // A window is refilled only when it now shows a different row or when refill is asked, so
    // scrolling within the same rows does not call getView. adapter_ is not null here, since
    // visible is 0 without rows.
    const bool moved = IndexOf(window) != row;
    window->setProperty(kItemIndex, row);
    // Filled first: a template may give the row window a size of its own.
    if (refill || moved) adapter_->getView(row, window);
    window->setGeometry(RowRect(row));
    LayoutCells(window);
    window->show();
  }
  viewport()->update();
}

void SMcListViewEx::LayoutCells(QWidget* rowWindow) {
  if (header_ == nullptr || !adapter_) return;
  // Cells of hidden sections are hidden; the others take their section's position and width at
  // full item height. Rows with no matching child for a column are skipped.
  for (int column = 0; column < header_->count(); ++column) {
    QWidget* cell =
        rowWindow->findChild<QWidget*>(adapter_->GetColumnName(column), Qt::FindDirectChildrenOnly);
    if (cell == nullptr) continue;
    if (header_->isSectionHidden(column)) {
      cell->hide();
      continue;
    }
    cell->setGeometry(header_->sectionPosition(column), 0, header_->sectionSize(column),
                      itemHeight_);
    cell->show();
  }
}

// The scroll deltas are ignored; the header and row windows are re-placed from the scroll bar
// values instead.
void SMcListViewEx::scrollContentsBy(int, int) {
  PlaceHeader();
  LayoutRows(false);
}

void SMcListViewEx::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  // The viewport has its final size only once shown, so the header, scroll ranges and rows are all
  // set up again here.
  Header();
  PlaceHeader();
  UpdateScrollBars();
  LayoutRows(false);
}

bool SMcListViewEx::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      // The visible width changed (also when a scroll bar came or went): the
      // header follows it and fits its columns.
      PlaceHeader();
      UpdateScrollBars();
      LayoutRows(false);
      break;
    case QEvent::Paint:
      // Returns without calling the base class; the hover and selection bands are all the viewport
      // paints.
      PaintRows();
      return true;
    case QEvent::Leave:
      // Leaving the viewport clears the hover band.
      hover_ = -1;
      viewport()->update();
      break;
    default:
      break;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void SMcListViewEx::PaintRows() {
  QPainter painter(viewport());
  // Skips the -1 row and invalid colors.
  const auto fill = [&](int row, const QColor& color) {
    if (row >= 0 && color.isValid()) painter.fillRect(RowRect(row), color);
  };
  fill(hover_, colorHover_);
  // Selection is drawn after hover, so it wins on the same row, and it uses the hover color when
  // no selection color is set.
  fill(sel_, colorSel_.isValid() ? colorSel_ : colorHover_);
}

bool SMcListViewEx::eventFilter(QObject* watched, QEvent* event) {
  auto* window = qobject_cast<QWidget*>(watched);
  if (window != nullptr && rowWindows_.contains(window)) {
    // A Leave clears hover only while it still names this window's row, so it does not undo a
    // hover that another row window already set.
    if (event->type() == QEvent::Enter) {
      hover_ = IndexOf(window);
      viewport()->update();
    } else if (event->type() == QEvent::Leave && hover_ == IndexOf(window)) {
      hover_ = -1;
      viewport()->update();
    }
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

// Mouse events of the viewport arrive here in viewport coordinates.
void SMcListViewEx::mousePressEvent(QMouseEvent* event) {
  const int row = HitTest(event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    // A right press selects the row and is accepted without base handling; the menu signal comes
    // on release.
    if (row >= 0) SetSel(row, true);
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton && row >= 0) SetSel(row, true);
  QAbstractScrollArea::mousePressEvent(event);
}

void SMcListViewEx::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    const QPoint pos = event->position().toPoint();
    const int row = HitTest(pos);
    // Maps the position from viewport to list coordinates for mcMenu.
    if (row >= 0) emit mcMenu(row, viewport()->mapTo(this, pos));
    event->accept();
    return;
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void SMcListViewEx::inputMethodEvent(QInputMethodEvent* event) { event->accept(); }

}  // namespace texavo
