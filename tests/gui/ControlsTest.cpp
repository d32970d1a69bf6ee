// The own controls: SButtonEx sizes, attributes and painting; SHeaderCtrlEx
// fitting; SMcListViewEx rows, header and right clicks.
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "GuiTestSupport.h"
#include "uicontrol/SButtonEx.h"
#include "uicontrol/SHeaderCtrlEx.h"
#include "uicontrol/SMcListViewEx.h"
#include "uicontrol/SkinPool.h"

using texavo::SButtonEx;
using texavo::SHeaderCtrlEx;
using texavo::SMcAdapterBase;
using texavo::SMcListViewEx;

namespace {

// The size test takes this icon as 28 by 28 pixels for iw and ih, and the painting test finds it
// by the orange of its pixels.
constexpr char kIcon[] = "skin_warning";  // 28 x 28 dp, one of the toolkit's own skins

// Builds one item per width, each with the text "c": {262, 0} gives two items, of width 262 and 0.
// A width of 0 is the one the fitting cases let stretch.
QString HeaderXml(const QList<int>& widths) {
  QString xml = QStringLiteral("<items>");
  for (int w : widths) xml += QStringLiteral("<item width=\"%1\">c</item>").arg(w);
  return xml + QStringLiteral("</items>");
}

// Rows of one label per column, named by the column; records getView calls.
class LabelAdapter : public SMcAdapterBase {
 public:
  explicit LabelAdapter(int rows) : rows_(rows) {}
  int getCount() override { return rows_; }
  // A reused row window comes back to getView, so its three labels are made only when it has none;
  // the placement test looks them up by the names col1 to col3.
  void getView(int row, QWidget* rowWindow) override {
    if (rowWindow->findChildren<QLabel*>().isEmpty()) {
      for (int c = 0; c < 3; ++c) {
        auto* label = new QLabel(rowWindow);
        label->setObjectName(GetColumnName(c));
      }
    }
    // Every call rewrites each label as row/name, so row 1's second column reads "1/col2" whatever
    // the window showed before.
    for (QLabel* label : rowWindow->findChildren<QLabel*>()) {
      label->setText(QStringLiteral("%1/%2").arg(row).arg(label->objectName()));
    }
  }
  // notifyDataSetChanged makes the list ask getCount again; the header test grows the list to 40
  // rows this way.
  void SetRows(int rows) {
    rows_ = rows;
    notifyDataSetChanged();
  }

 private:
  int rows_;
};

// A list 792 wide with the header of the conversion list's columns.
struct ListFixture {
  // Rows are 38 high and the header, a child of the list, 36; it loads its columns before the
  // adapter is set. Waiting for the list to be exposed lets the tests read laid-out positions and
  // widths.
  explicit ListFixture(int rows, const QList<int>& widths) : adapter(rows) {
    list.resize(792, 300);
    list.setItemHeight(38);
    auto* header = new SHeaderCtrlEx(&list);
    header->resize(792, 36);
    header->setMatchParent(QStringLiteral("1"));
    QVERIFY(header->LoadItems(HeaderXml(widths)));
    list.SetAdapter(&adapter);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
  }
  SMcListViewEx list;
  LabelAdapter adapter;
};

}  // namespace

class ControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { texavo::test::InitToolkit(); }

  void buttonDesiredSize_data();
  void buttonDesiredSize();
  void buttonRefusesInvalidValues_data();
  void buttonRefusesInvalidValues();
  void buttonDrawsIconWhereTheModeSays_data();
  void buttonDrawsIconWhereTheModeSays();
  void headerFitting_data();
  void headerFitting();
  void headerFollowsTheVisibleWidth();
  void listPlacesCellsUnderTheirColumns();
  void listRightClick();
};

void ControlsTest::buttonDesiredSize_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("withIcon");
  // Expected size as (icon part, text part) combinations: w = ai*iw + at*tw + as*sep + extraW.
  QTest::addColumn<QString>("rule");
  QTest::newRow("horzIconText") << "horzIconText" << true << "horz";
  QTest::newRow("horzTextIcon") << "horzTextIcon" << true << "horz";
  QTest::newRow("horz without icon") << "horzIconText" << false << "horz";
  QTest::newRow("vertIconText") << "vertIconText" << true << "vert";
  QTest::newRow("vertTextIcon") << "vertTextIcon" << true << "vert";
  QTest::newRow("vert without icon") << "vertTextIcon" << false << "vert";
  QTest::newRow("freeDraw") << "freeDraw" << true << "free";
}

void ControlsTest::buttonDesiredSize() {
  QFETCH(QString, mode);
  QFETCH(bool, withIcon);
  QFETCH(QString, rule);
  SButtonEx button;
  button.setText(QStringLiteral("开始转换"));
  QVERIFY(button.SetAttribute("drawMode", mode));
  QVERIFY(button.SetAttribute("sepSize", "7dp"));
  // The padding adds 2 + 4 to the expected width and 3 + 5 to the height, so its values run left,
  // top, right, bottom.
  QVERIFY(button.SetAttribute("padding", "2,3,4,5"));
  QVERIFY(button.SetAttribute("iconPos", "10,4"));
  QVERIFY(button.SetAttribute("textPos", "0,40"));
  if (withIcon) QVERIFY(button.SetAttribute("icon", kIcon));
  const QSize text = button.fontMetrics().size(0, button.text());
  const int iw = withIcon ? 28 : 0;
  const int ih = withIcon ? 28 : 0;
  const int sep = withIcon ? 7 : 0;
  QSize expected;
  // Side by side, widths add up with the gap and the taller part sets the height; upright, width
  // and height swap roles.
  if (rule == "horz") expected = QSize(iw + sep + text.width(), std::max(ih, text.height()));
  if (rule == "vert") expected = QSize(std::max(iw, text.width()), ih + sep + text.height());
  if (rule == "free") {
    // Each part sits at its own position and the size reaches the farther edge: text at (0, 40)
    // and icon at (10, 4) give a width of max(tw, 38) and a height of max(40 + th, 32).
    expected = QSize(std::max(0 + text.width(), 10 + iw), std::max(40 + text.height(), 4 + ih));
  }
  QCOMPARE(button.sizeHint(), expected + QSize(2 + 4, 3 + 5));
}

void ControlsTest::buttonRefusesInvalidValues_data() {
  QTest::addColumn<QString>("attribute");
  QTest::addColumn<QString>("value");
  QTest::newRow("drawMode not one of the five") << "drawMode"
                                                << "diagonal";
  QTest::newRow("drawMode by number") << "drawMode"
                                      << "3";
  QTest::newRow("iconPos with three sizes") << "iconPos"
                                            << "1,2,3";
  QTest::newRow("iconPos with one size") << "iconPos"
                                         << "12";
  QTest::newRow("textPos not sizes") << "textPos"
                                     << "a,b";
  // Offsets take plain numbers only, so a unit that sepSize accepts is refused here.
  QTest::newRow("pushOffset with a unit") << "pushOffset"
                                          << "1dp,1";
  QTest::newRow("sepSize not a size") << "sepSize"
                                      << "wide";
  QTest::newRow("unknown attribute") << "colour"
                                     << "#fff";
}

// Every attribute first gets a valid value, so after the refused one each getter can be checked
// against what it held before.
void ControlsTest::buttonRefusesInvalidValues() {
  QFETCH(QString, attribute);
  QFETCH(QString, value);
  SButtonEx button;
  QVERIFY(button.SetAttribute("drawMode", "vertTextIcon"));
  QVERIFY(button.SetAttribute("iconPos", "3,4"));
  QVERIFY(button.SetAttribute("textPos", "5,6"));
  QVERIFY(button.SetAttribute("pushOffset", "1,1"));
  QVERIFY(button.SetAttribute("sepSize", "9"));
  QVERIFY(!button.SetAttribute(attribute, value));
  // Everything keeps its previous value.
  QCOMPARE(button.drawMode(), SButtonEx::kVertTextIcon);
  QCOMPARE(button.iconPos(), QPoint(3, 4));
  QCOMPARE(button.textPos(), QPoint(5, 6));
  QCOMPARE(button.pushOffset(), QPoint(1, 1));
  QCOMPARE(button.sepSize(), 9);
}

void ControlsTest::buttonDrawsIconWhereTheModeSays_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("iconSide");  // where the icon's orange lies in the button
  QTest::newRow("horzIconText") << "horzIconText"
                                << "left";
  QTest::newRow("horzTextIcon") << "horzTextIcon"
                                << "right";
  QTest::newRow("vertIconText") << "vertIconText"
                                << "top";
  QTest::newRow("vertTextIcon") << "vertTextIcon"
                                << "bottom";
}

void ControlsTest::buttonDrawsIconWhereTheModeSays() {
  QFETCH(QString, mode);
  QFETCH(QString, iconSide);
  SButtonEx button;
  button.setText(QStringLiteral("转换"));
  QVERIFY(button.SetAttribute("drawMode", mode));
  QVERIFY(button.SetAttribute("icon", kIcon));
  // The button is larger than its group of icon and text, so the group is centred with room around
  // it and the icon's place can be measured.
  button.resize(200, 120);
  const QImage image = button.grab().toImage();
  // The bounding box of the icon's orange pixels.
  QRect orange;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Orange here means nearly opaque, red above 230, green from 121 to 149 and blue below 100;
      // each such pixel widens the box.
      if (c.alpha() > 200 && c.red() > 230 && c.green() > 120 && c.green() < 150 &&
          c.blue() < 100) {
        orange |= QRect(x, y, 1, 1);
      }
    }
  }
  QVERIFY(!orange.isEmpty());
  // The icon (28 x 28, its circle one pixel inside) sits at the group's edge
  // on the mode's side and centred on the other axis.
  const QSize group = button.sizeHint();
  // Only the coordinate on the mode's axis moves from the centre: for a group 100 wide, "left"
  // expects x = (200 - 100) / 2 + 14 = 64, half the icon in from the group's edge.
  QPoint expected = button.rect().center();
  if (iconSide == "left") expected.setX((200 - group.width()) / 2 + 14);
  if (iconSide == "right") expected.setX((200 + group.width()) / 2 - 14);
  if (iconSide == "top") expected.setY((120 - group.height()) / 2 + 14);
  if (iconSide == "bottom") expected.setY((120 + group.height()) / 2 - 14);
  QVERIFY2((orange.center() - expected).manhattanLength() <= 2,
           qPrintable(QStringLiteral("icon centre %1,%2, expected %3,%4")
                          .arg(orange.center().x())
                          .arg(orange.center().y())
                          .arg(expected.x())
                          .arg(expected.y())));
}

void ControlsTest::headerFitting_data() {
  QTest::addColumn<QList<int>>("declared");
  QTest::addColumn<int>("width");
  QTest::addColumn<QList<int>>("expected");
  // The declared widths sum to 649, so the zero column takes 778 - 649 = 129.
  QTest::newRow("stretch column takes the rest")
      << QList<int>{262, 129, 129, 129, 0} << 778 << QList<int>{262, 129, 129, 129, 129};
  // At 500, below the sum of 649, no column shrinks and the zero column stays 0.
  QTest::newRow("narrower than the sum shrinks nothing")
      << QList<int>{262, 129, 129, 129, 0} << 500 << QList<int>{262, 129, 129, 129, 0};
  // Only the first zero column stretches: 300 - 100 = 200 goes to it and the last stays 0.
  QTest::newRow("first zero column stretches")
      << QList<int>{0, 100, 0} << 300 << QList<int>{200, 100, 0};
  // Without a zero column each width scales by width over sum: 366 / 183 doubles every one.
  QTest::newRow("proportional, twice the sum")
      << QList<int>{100, 50, 33} << 366 << QList<int>{200, 100, 66};
  // At 367 the first two scale to 200 and 100 and the last takes the remaining 67.
  QTest::newRow("proportional, last takes the remainder")
      << QList<int>{100, 50, 33} << 367 << QList<int>{200, 100, 67};
  // Scaling also shrinks: 101 * 100 / 200 gives 50 for the first, and the last takes 101 - 50 =
  // 51.
  QTest::newRow("proportional, narrower") << QList<int>{100, 100} << 101 << QList<int>{50, 51};
}

void ControlsTest::headerFitting() {
  QFETCH(QList<int>, declared);
  QFETCH(int, width);
  QFETCH(QList<int>, expected);
  SHeaderCtrlEx header;
  header.setMatchParent(QStringLiteral("0x1"));
  QVERIFY(header.LoadItems(HeaderXml(declared)));
  QSignalSpy resized(&header, &QHeaderView::sectionResized);
  header.resize(width, 36);
  header.show();
  QVERIFY(QTest::qWaitForWindowExposed(&header));
  QList<int> actual;
  for (int i = 0; i < header.count(); ++i) actual << header.sectionSize(i);
  QCOMPARE(actual, expected);
  if (actual != declared) QVERIFY(!resized.isEmpty());  // the list hears of each change
  for (int i = 0; i < declared.size(); ++i) QCOMPARE(header.DeclaredWidth(i), declared[i]);
}

void ControlsTest::headerFollowsTheVisibleWidth() {
  ListFixture f(2, {262, 129, 129, 129, 0});
  SHeaderCtrlEx* header = f.list.Header();
  QVERIFY(header != nullptr);
  const int full = f.list.viewport()->width();
  QCOMPARE(header->width(), full);
  // The stretch column gets what the first four, 262 + 3 * 129 = 649, leave of the viewport.
  QCOMPARE(header->sectionSize(4), full - 649);
  // Enough rows for a vertical scroll bar: the header loses its width.
  f.adapter.SetRows(40);
  QTRY_VERIFY(f.list.verticalScrollBar()->isVisible());
  const int visible = f.list.viewport()->width();
  QVERIFY(visible < full);
  QCOMPARE(header->width(), visible);
  QCOMPARE(header->sectionSize(4), visible - 649);
}

void ControlsTest::listPlacesCellsUnderTheirColumns() {
  // Three columns, the third declared 0 wide, so it stretches to the rest of the row.
  ListFixture f(3, {262, 129, 0});
  SHeaderCtrlEx* header = f.list.Header();
  QWidget* row = f.list.RowWindow(1);
  QVERIFY(row != nullptr);
  for (int c = 0; c < 3; ++c) {
    auto* cell = row->findChild<QLabel*>(QStringLiteral("col%1").arg(c + 1));
    QVERIFY(cell != nullptr);
    QCOMPARE(cell->text(), QStringLiteral("1/col%1").arg(c + 1));
    // Each cell lines up with its header section in place and width, and fills the row's 38 of
    // height.
    QCOMPARE(cell->x(), header->sectionPosition(c));
    QCOMPARE(cell->width(), header->sectionSize(c));
    QCOMPARE(cell->height(), 38);
  }
  QCOMPARE(f.list.RowOf(row->findChild<QLabel*>("col2")), 1);
}

void ControlsTest::listRightClick() {
  ListFixture f(3, {262, 129, 0});
  QSignalSpy menu(&f.list, &SMcListViewEx::mcMenu);
  QSignalSpy sel(&f.list, &SMcListViewEx::selChanged);
  // On a row (over one of its cells): selected, then the menu event.
  QWidget* cell = f.list.RowWindow(2)->findChild<QLabel*>("col2");
  // The press alone selects row 2 and signals the selection once; the menu signal waits for the
  // release.
  QTest::mousePress(cell, Qt::RightButton, {}, QPoint(5, 5));
  QCOMPARE(f.list.GetSel(), 2);
  QCOMPARE(sel.size(), 1);
  QTest::mouseRelease(cell, Qt::RightButton, {}, QPoint(5, 5));
  QCOMPARE(menu.size(), 1);
  QCOMPARE(menu[0][0].toInt(), 2);
  // Below the last row: nothing.
  const QPoint empty(10, 3 * 38 + 20);
  QTest::mousePress(f.list.viewport(), Qt::RightButton, {}, empty);
  QTest::mouseRelease(f.list.viewport(), Qt::RightButton, {}, empty);
  QCOMPARE(menu.size(), 1);
  QCOMPARE(f.list.GetSel(), 2);
}

QTEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
