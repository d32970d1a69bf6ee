// Toast and tooltip.
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include "GuiTestSupport.h"
#include "uicontrol/STipCtrlEx.h"
#include "uicontrol/SToastImpl.h"

using texavo::STipCtrlEx;
using texavo::SToastImpl;

class NoticeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { texavo::test::InitToolkit(); }

  void toastSizeFollowsTheText_data();
  void toastSizeFollowsTheText();
  void toastEndsAfterTwoSeconds();
  void tipShowsBackslashNAsTwoLines();
  void tipStaysInsideTheScreen();
  void tipHidesOnClickButNotOnDoubleClick();
  void factoryShowsAWidgetsTip();
};

// Short text gives the minimum size, middle text gives its own width plus 20, and long text takes
// kMaxWidth and wraps.
void NoticeTest::toastSizeFollowsTheText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("wraps");
  QTest::newRow("short text: the minimum size") << "已复制" << false;
  QTest::newRow("middle text: its own width") << "正在启动转换服务，请稍后再试" << false;
  QTest::newRow("long text: 500dp and wrapped")
      << QStringLiteral("转换完成，结果已保存到和PDF相同路径的文件夹中。").repeated(3) << true;
}

void NoticeTest::toastSizeFollowsTheText() {
  QFETCH(QString, text);
  QFETCH(bool, wraps);
  // The owner gets a fixed geometry so that the toast's centre can be checked against the owner's
  // frame centre.
  QWidget owner;
  owner.setGeometry(100, 100, 600, 400);
  owner.show();
  // QPointer is used because the toast deletes itself when its time ends; deleting it through the
  // pointer at the end is still valid.
  QPointer<SToastImpl> toast = SToastImpl::Show(&owner, text);
  QVERIFY(toast->isVisible());
  QCOMPARE(toast->Text(), text);
  const QFontMetrics fm = toast->findChild<QLabel*>("toast_text")->fontMetrics();
  const int textWidth = fm.horizontalAdvance(text);
  if (wraps) {
    QCOMPARE(toast->width(), SToastImpl::kMaxWidth);
    // A wrapped toast is taller than two lines of its label's font.
    QVERIFY(toast->height() > fm.height() * 2);
    texavo::test::SaveScreenshot(toast, QStringLiteral("toast-long"));
  } else {
    // For example, a text 100 pixels wide gives max(kMinWidth, 120).
    QCOMPARE(toast->width(), std::max(SToastImpl::kMinWidth, textWidth + 20));
    QCOMPARE(toast->height(), SToastImpl::kMinHeight);
  }
  QCOMPARE(toast->geometry().center(), owner.frameGeometry().center());
  delete toast;
}

void NoticeTest::toastEndsAfterTwoSeconds() {
  // A null owner is accepted. Once the toast is gone the pointer is null, so the check reads 0
  // instead of dereferencing it.
  QPointer<SToastImpl> toast = SToastImpl::Show(nullptr, QStringLiteral("已复制"));
  QCOMPARE(toast->SecondsLeft(), 2);
  // The count drops from 2 to 1 within 1.8 s, and the toast is destroyed within 3 s.
  QTRY_COMPARE_WITH_TIMEOUT(toast.isNull() ? 0 : toast->SecondsLeft(), 1, 1800);
  QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 3000);
}

void NoticeTest::tipShowsBackslashNAsTwoLines() {
  STipCtrlEx tip;
  QObject owner;
  const QRect area(200, 200, 100, 30);
  // The escaped "\\n" is a literal backslash and n in the text, and UpdateTip turns it into a real
  // line break.
  tip.UpdateTip(&owner, area, QStringLiteral("打开文件\\n打开所在文件夹"), 100);
  QCOMPARE(tip.Text(), QStringLiteral("打开文件\n打开所在文件夹"));
  // The point lies inside area, which arms the delayed show.
  tip.RelayEvent(QEvent::MouseMove, QPoint(210, 210));
  QVERIFY(!tip.isVisible());  // only after the show delay
  QTRY_VERIFY_WITH_TIMEOUT(tip.isVisible(), 2000);
  const QFontMetrics fm = tip.fontMetrics();
  // Two lines and the 6-pixel inset on each side.
  QCOMPARE(tip.height(),
           fm.boundingRect(QRect(0, 0, 500, 1000), Qt::TextWordWrap, tip.Text()).height() + 12);
  QVERIFY(tip.height() >= 2 * fm.height() + 12);
  QVERIFY(tip.height() < 3 * fm.height() + 12);
  // The second line is the wider one, so it sets the width, plus 6 pixels on each side.
  QCOMPARE(tip.width(), fm.horizontalAdvance(QStringLiteral("打开所在文件夹")) + 12);
  QCOMPARE(tip.pos(), QPoint(210, 234));  // 24 pixels below the cursor
}

void NoticeTest::tipStaysInsideTheScreen() {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  STipCtrlEx tip;
  QObject owner;
  // The cursor sits 4 pixels inside the bottom-right corner. A tip placed 24 pixels below it would
  // go off screen, so it must be pushed back until its right and bottom edges meet the screen's
  // edges.
  const QPoint corner = screen.bottomRight() - QPoint(4, 4);
  tip.UpdateTip(&owner, QRect(corner - QPoint(50, 50), QSize(60, 60)),
                QStringLiteral("删除这一行的记录"), 100);
  tip.RelayEvent(QEvent::MouseMove, corner);
  QTRY_VERIFY_WITH_TIMEOUT(tip.isVisible(), 2000);
  QVERIFY2(screen.contains(tip.geometry()), "the tip is moved inside the screen");
  QCOMPARE(tip.geometry().right(), screen.right());
  QCOMPARE(tip.geometry().bottom(), screen.bottom());
}

void NoticeTest::tipHidesOnClickButNotOnDoubleClick() {
  STipCtrlEx tip;
  QObject owner;
  const QRect area(10, 10, 100, 30);
  tip.UpdateTip(&owner, area, QStringLiteral("删除"), 100);
  tip.RelayEvent(QEvent::MouseMove, QPoint(20, 20));
  QTRY_VERIFY_WITH_TIMEOUT(tip.isVisible(), 2000);
  // A relayed double-click leaves the tip shown; a single press hides it and also clears its text.
  tip.RelayEvent(QEvent::MouseButtonDblClick, QPoint(20, 20));
  QVERIFY(tip.isVisible());
  tip.RelayEvent(QEvent::MouseButtonPress, QPoint(20, 20));
  QVERIFY(!tip.isVisible());
  QVERIFY(tip.Text().isEmpty());
  // Leaving the area also hides it, before it was shown.
  QObject other;
  // A new owner rearms the tip. Moving out of the area before the delay cancels the pending show,
  // and the wait past kShowDelayMs confirms it never appears.
  tip.UpdateTip(&other, area, QStringLiteral("打开文件"), 100);
  tip.RelayEvent(QEvent::MouseMove, QPoint(20, 20));
  tip.RelayEvent(QEvent::MouseMove, QPoint(300, 300));
  QTest::qWait(STipCtrlEx::kShowDelayMs + 200);
  QVERIFY(!tip.isVisible());
}

void NoticeTest::factoryShowsAWidgetsTip() {
  texavo::SToolTipFactory factory;
  QWidget window;
  window.resize(300, 200);
  auto* label = new QLabel(QStringLiteral("a.pdf"), &window);
  label->setGeometry(20, 20, 120, 30);
  label->setToolTip(QStringLiteral("打开所在文件夹"));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Moving away first makes the next move a fresh entry onto the label, which covers x 20 to 140
  // and y 20 to 50.
  QTest::mouseMove(&window, QPoint(250, 150));
  QTest::mouseMove(&window, QPoint(50, 30));
  QTRY_VERIFY_WITH_TIMEOUT(factory.Tip()->isVisible(), 2000);
  QCOMPARE(factory.Tip()->Text(), QStringLiteral("打开所在文件夹"));
  QCOMPARE(factory.Tip()->CurrentTip(), label);
  // Leaving the label hides the tip at once, with no wait.
  QTest::mouseMove(&window, QPoint(250, 150));
  QVERIFY(!factory.Tip()->isVisible());
}

QTEST_MAIN(NoticeTest)
#include "NoticeTest.moc"
