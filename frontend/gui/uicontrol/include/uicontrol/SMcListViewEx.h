#pragma once
// A multi-column list of row windows (layout tag "mclistviewEx").
//
// The rows' contents come from an adapter (SMcAdapterBase): the list creates
// one row window ("item panel") per visible row and asks the adapter to fill
// it; the adapter builds the row's children from its template on the first
// call. Children named GetColumnName(i) ("col1", "col2", ...) are the cells:
// the list places each over its header column. Row windows are re-used while
// scrolling, so getView must fill every part of a row that can differ.
//
// The header is an SHeaderCtrlEx child of the list (a layout puts it there);
// it spans the visible width, so it shrinks when the vertical scroll bar shows.
// A right click on a row selects it and fires mcMenu; the page-menu event of
// a row is fired by the adapter through FirePageMenu. Input-method
// characters are ignored.
#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QVector>

namespace texavo {

class SHeaderCtrlEx;

class SMcAdapterBase : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual int getCount() = 0;
  // Fills the row window for row; an empty window gets its children first.
  virtual void getView(int row, QWidget* rowWindow) = 0;
  // The name of the cell window of a column: "col%d" with column + 1.
  virtual QString GetColumnName(int column) const;

  // Rows were added or removed: the list lays out its rows again.
  void notifyDataSetChanged() { emit dataSetChanged(); }
  // The rows' contents changed: the list fills its row windows again.
  void notifyDataSetInvalidated() { emit dataSetInvalidated(); }

 signals:
  void dataSetChanged();
  void dataSetInvalidated();
};

class SMcListViewEx : public QAbstractScrollArea {
  Q_OBJECT
  Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight)
  Q_PROPERTY(QColor colorItemHover READ colorItemHover WRITE setColorItemHover)
  Q_PROPERTY(QColor colorItemSel READ colorItemSel WRITE setColorItemSel)

 public:
  explicit SMcListViewEx(QWidget* parent = nullptr);
  ~SMcListViewEx() override;

  // The adapter is not owned; the list follows its notifications.
  void SetAdapter(SMcAdapterBase* adapter);
  SMcAdapterBase* Adapter() const { return adapter_; }
  // The header; a layout's SHeaderCtrlEx child is taken on first use.
  SHeaderCtrlEx* Header();
  void SetHeader(SHeaderCtrlEx* header);

  int itemHeight() const { return itemHeight_; }
  void setItemHeight(int dp);
  QColor colorItemHover() const { return colorHover_; }
  void setColorItemHover(const QColor& color);
  QColor colorItemSel() const { return colorSel_; }
  void setColorItemSel(const QColor& color);

  int GetSel() const { return sel_; }
  // Selects row (-1 for none); with notify, selChanged fires when it changed.
  void SetSel(int row, bool notify = true);
  // The row at a point of the viewport, -1 below the last row.
  int HitTest(const QPoint& viewportPos) const;
  // The row's rectangle in viewport coordinates.
  QRect RowRect(int row) const;
  // The row window showing row, or null while the row is scrolled away.
  QWidget* RowWindow(int row) const;
  // The row whose row window holds widget, or -1.
  int RowOf(const QWidget* widget) const;
  void EnsureVisible(int row);
  // Fires pageMenu (the adapter's page button).
  void FirePageMenu(int row, const QPoint& screenPos);

 signals:
  // A right click on a row; pos in the list's coordinates.
  void mcMenu(int row, const QPoint& pos);
  void pageMenu(int row, const QPoint& screenPos);
  void selChanged(int oldRow, int newRow);

 protected:
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OnDataChanged();
  void RefillRows();
  void LayoutRows(bool refill);
  void LayoutCells(QWidget* rowWindow);
  void PlaceHeader();
  void UpdateScrollBars();
  void PaintRows();
  int HeaderHeight() const;

  QPointer<SMcAdapterBase> adapter_;
  SHeaderCtrlEx* header_ = nullptr;
  QVector<QWidget*> rowWindows_;  // the pool; property "itemIndex" tells the row
  int itemHeight_ = 30;
  int sel_ = -1;
  int hover_ = -1;
  QColor colorHover_;
  QColor colorSel_;
};

}  // namespace texavo
