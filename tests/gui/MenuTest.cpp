// Popup menus: loading, the chosen id, ending from outside, hidden items.
#include <QTimer>
#include <QtTest>

#include "GuiTestSupport.h"
#include "uicontrol/SMenuExFix.h"

using texavo::SMenuExFix;
using texavo::SMenuExItemFix;

namespace {

constexpr char kMenu[] = "SMENU:TEST_MENU";

// Tracks a loaded menu at a fixed place, with the mouse away from it; steps
// run on the menu's window once it is shown.
int Track(SMenuExFix& menu, const std::function<void(QWidget*)>& steps) {
  QCursor::setPos(700, 500);
  texavo::test::OnNextPopup([&menu, steps](QWidget*) {
    steps(menu.Window());
    // Steps that stopped early (a failed check) must not leave the menu open.
    if (menu.Window()->isVisible()) SMenuExFix::EndMenu();
  });
  return menu.TrackPopupMenu(0, 100, 100, nullptr, 100);
}

}  // namespace

class MenuTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { texavo::test::InitToolkit(); }

  void failedLoadTracksAsMinusOne_data();
  void failedLoadTracksAsMinusOne();
  void secondLoadIsRefused();
  void clickReturnsTheItemsId();
  void endedFromOutsideReturnsZero();
  void hiddenItemsCannotBeChosen();
  void submenuChoiceEndsTheWholeMenu();
};

void MenuTest::failedLoadTracksAsMinusOne_data() {
  QTest::addColumn<QString>("id");
  QTest::newRow("no such resource") << "SMENU:NO_SUCH_MENU";
  QTest::newRow("default type has no such menu") << "TEST_MENU";
  QTest::newRow("wrong root element") << "SMENU:BAD_ROOT";
  QTest::newRow("not XML") << "SMENU:NOT_XML";
}

void MenuTest::failedLoadTracksAsMinusOne() {
  QFETCH(QString, id);
  SMenuExFix menu;
  QVERIFY(!menu.LoadMenu(id, nullptr));
  QCOMPARE(menu.TrackPopupMenu(0, 10, 10, nullptr, 100), -1);
  QCOMPARE(menu.FindChildByID(411), nullptr);
}

void MenuTest::secondLoadIsRefused() {
  SMenuExFix menu;
  QVERIFY(menu.LoadMenu(kMenu, nullptr));
  QVERIFY(!menu.LoadMenu(kMenu, nullptr));
}

void MenuTest::clickReturnsTheItemsId() {
  SMenuExFix menu;
  QVERIFY(menu.LoadMenu(kMenu, nullptr));
  SMenuExItemFix* item = menu.FindChildByID(413);
  QVERIFY(item != nullptr);
  QCOMPARE(item->GetUserData(), 102ull);
  QCOMPARE(item->Text(), QStringLiteral(".XLSX"));
  const int id = Track(menu, [&](QWidget* popup) {
    texavo::test::SaveScreenshot(popup, QStringLiteral("menu-test"));
    QTest::mouseMove(item);
    QTest::mouseClick(item, Qt::LeftButton);
  });
  QCOMPARE(id, 413);
  QVERIFY(!menu.Window()->isVisible());
  QCOMPARE(SMenuExFix::CurrentRun(), nullptr);
  // The same menu object can be tracked again.
  QCOMPARE(Track(menu, [](QWidget* popup) { QTest::keyClick(popup, Qt::Key_Escape); }), 0);
}

void MenuTest::endedFromOutsideReturnsZero() {
  SMenuExFix menu;
  QVERIFY(menu.LoadMenu(kMenu, nullptr));
  const int id = Track(menu, [&](QWidget*) {
    QVERIFY(SMenuExFix::CurrentRun() != nullptr);
    // The main window ends a hover menu from its mouse-move handler; hover
    // the item first so that a choice was at hand.
    QTest::mouseMove(menu.FindChildByID(411));
    SMenuExFix::EndMenu();
  });
  QCOMPARE(id, 0);
  QVERIFY(!menu.Window()->isVisible());
}

void MenuTest::hiddenItemsCannotBeChosen() {
  SMenuExFix menu;
  QVERIFY(menu.LoadMenu(kMenu, nullptr));
  SMenuExItemFix* rtf = menu.FindChildByID(412);
  QVERIFY(rtf != nullptr && rtf->isHidden());  // show="0" in the resource
  menu.FindChildByID(413)->setVisible(false);
  QVERIFY(menu.FindChildByID(411)->isVisibleTo(menu.Window()));

  // The keyboard skips hidden items: 411, then (past 412 and 413) item 9.
  int id = Track(menu, [](QWidget* popup) {
    QTest::keyClick(popup, Qt::Key_R);  // hot key of the hidden 412: nothing
    QTest::keyClick(popup, Qt::Key_X);  // hot key of the hidden 413: nothing
    QVERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Up);
    QTest::keyClick(popup, Qt::Key_Return);
  });
  QCOMPARE(id, 411);

  // A click where a hidden item would be chooses nothing; shown again, it can be chosen.
  id = Track(menu, [&](QWidget* popup) {
    QTest::mouseClick(rtf, Qt::LeftButton);
    QVERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Escape);
  });
  QCOMPARE(id, 0);
  rtf->setVisible(true);
  QCOMPARE(Track(menu, [](QWidget* popup) { QTest::keyClick(popup, Qt::Key_R); }), 412);
}

void MenuTest::submenuChoiceEndsTheWholeMenu() {
  SMenuExFix menu;
  QVERIFY(menu.LoadMenu(kMenu, nullptr));
  SMenuExItemFix* more = menu.FindChildByID(9);
  QVERIFY(more != nullptr && more->SubMenu() != nullptr);
  QCOMPARE(menu.FindChildByID(901)->GetUserData(), 7ull);
  const int id = Track(menu, [&](QWidget*) {
    QTest::mouseMove(more);
    QTRY_VERIFY(more->SubMenu()->isVisible());
    QTest::mouseClick(menu.FindChildByID(901), Qt::LeftButton);
  });
  QCOMPARE(id, 901);
  QVERIFY(!more->SubMenu()->isVisible());
}

QTEST_MAIN(MenuTest)
#include "MenuTest.moc"
