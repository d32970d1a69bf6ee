#pragma once
// A list header whose columns can fill the list's width (layout tag "headerEx").
//
// Items come from XML (property itemsXml):
//   <items trCtx="CONTEXT">
//     <item width="262" userData="0" sortFlag="0" visible="1">text</item>
//   </items>
// width is a layout size ("50" when missing), visible defaults to true, and the
// trimmed text is translated in the given context.
//
// With matchParent set, every size change fits the columns to the header's
// width: the first column declared with width 0 takes what the others leave
// (and nothing shrinks when they do not fit); without such a column every
// column is scaled in proportion and the last one takes the remainder.
// Each width set is announced by sectionResized, which the list follows.
#include <QHeaderView>
#include <QVector>

class QStandardItemModel;

namespace texavo {

class SHeaderCtrlEx : public QHeaderView {
  Q_OBJECT
  Q_PROPERTY(QString itemsXml READ itemsXml WRITE setItemsXml)
  Q_PROPERTY(QString matchParent READ matchParentText WRITE setMatchParent)
  Q_PROPERTY(QString itemSkin READ itemSkin WRITE setItemSkin)
  Q_PROPERTY(QColor colorText READ colorText WRITE setColorText)
  Q_PROPERTY(QColor colorBkgnd READ colorBkgnd WRITE setColorBkgnd)

 public:
  explicit SHeaderCtrlEx(QWidget* parent = nullptr);

  // Replaces the items. False when the XML does not parse or has no "items".
  bool LoadItems(const QString& xml);

  QString itemsXml() const { return itemsXml_; }
  void setItemsXml(const QString& xml);
  bool IsMatchParent() const { return matchParent_; }
  // An integer in decimal or hexadecimal text; non-zero turns fitting on.
  void setMatchParent(const QString& value);
  QString itemSkin() const { return itemSkin_; }
  void setItemSkin(const QString& skin);
  QColor colorText() const { return colorText_; }
  void setColorText(const QColor& color);
  QColor colorBkgnd() const { return colorBkgnd_; }
  void setColorBkgnd(const QColor& color);

  int ItemCount() const;
  QString ItemText(int index) const;
  unsigned ItemUserData(int index) const;
  unsigned ItemSortFlag(int index) const;
  int DeclaredWidth(int index) const;  // dp as written; kept only with matchParent

  // Fits the columns to width (dp); called on every size change.
  void FitToWidth(int width);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  QString matchParentText() const { return matchParent_ ? QStringLiteral("1") : QString("0"); }

  QStandardItemModel* items_;
  QString itemsXml_;
  QVector<int> declaredWidths_;
  bool matchParent_ = false;
  QString itemSkin_;
  QColor colorText_;
  QColor colorBkgnd_;
};

}  // namespace texavo
