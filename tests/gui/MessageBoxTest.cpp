// The message box: buttons and texts by type, the template's defaults, the
// platform's box without the template, English texts.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

#include "GuiTestSupport.h"
#include "uicontrol/MessageBoxEx.h"
#include "uicontrol/SButtonEx.h"
#include "uicontrol/UiResources.h"

using texavo::ShowMessageBoxEx;

namespace {

// Collects what one box showed; ShowAndPress appends to buttons, so each call whose button list is
// compared needs a fresh Seen.
struct Seen {
  QStringList buttons;  // texts of the shown buttons, in order
  QString title;
  QString text;
  QSize size;
};

// Shows a box; look() sees it, then the button at press (or Escape for -1) ends it.
int ShowAndPress(unsigned type, int press, Seen* seen, const QString& first = {},
                 const QString& second = {},
                 const QString& text = QStringLiteral("您确定要清空全部记录？"),
                 const QString& caption = {}, const QString& screenshot = {}) {
  // The hook must be registered before ShowMessageBoxEx, because that call blocks until the box is
  // closed; the lambda copies press, screenshot and the seen pointer, which stays valid because
  // ShowMessageBoxEx returns only after the hook has run.
  texavo::test::OnNextModal([=](QWidget* box) {
    QList<texavo::SButtonEx*> shown;
    // Buttons are looked up by object name, and hidden ones are skipped. So press counts only
    // shown buttons: with type 1, press 1 clicks the second shown button.
    for (const char* name : {"button1st", "button2nd", "button3rd"}) {
      auto* button = box->findChild<texavo::SButtonEx*>(name);
      if (button != nullptr && button->isVisible()) shown << button;
    }
    for (auto* button : shown) seen->buttons << button->text();
    seen->title = box->findChild<QLabel*>("msgtitle")->text();
    seen->text = box->findChild<QLabel*>("msgtext")->text();
    seen->size = box->size();
    if (!screenshot.isEmpty()) texavo::test::SaveScreenshot(box, screenshot);
    // Any press outside the shown buttons ends the box with Escape, whether it is -1 or too large
    // (for example, press 2 with only two buttons).
    if (press < 0 || press >= shown.size()) {
      QTest::keyClick(box, Qt::Key_Escape);
    } else {
      QTest::mouseClick(shown[press], Qt::LeftButton);
    }
  });
  return ShowMessageBoxEx(nullptr, text, caption, type, 100, first, second);
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { texavo::test::InitToolkit(); }

  void buttonsByType_data();
  void buttonsByType();
  void givenButtonTextsReplaceTheDefaults();
  void captionAndText();
  void escapeAndCloseButton();
  void longTextMakesTheBoxTaller();
  void platformBoxWithoutTheTemplate();
  void englishTexts();
};

// Each row gives the button texts in order and the id each button returns when pressed. Type 0x31
// gives the same buttons and ids as type 1.
void MessageBoxTest::buttonsByType_data() {
  QTest::addColumn<unsigned>("type");
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<QList<int>>("ids");
  QTest::newRow("0 OK") << 0u << QStringList{"确定"} << QList<int>{1};
  QTest::newRow("1 OK, Cancel") << 1u << QStringList{"确定", "取消"} << QList<int>{1, 2};
  QTest::newRow("2 Abort, Retry, Ignore")
      << 2u << QStringList{"中止", "重试", "忽略"} << QList<int>{3, 4, 5};
  QTest::newRow("3 Yes, No, Cancel")
      << 3u << QStringList{"是", "否", "取消"} << QList<int>{6, 7, 2};
  QTest::newRow("4 Yes, No") << 4u << QStringList{"是", "否"} << QList<int>{6, 7};
  QTest::newRow("5 Retry, Cancel") << 5u << QStringList{"重试", "取消"} << QList<int>{4, 2};
  QTest::newRow("icon bits are ignored")
      << 0x31u << QStringList{"确定", "取消"} << QList<int>{1, 2};
}

void MessageBoxTest::buttonsByType() {
  QFETCH(unsigned, type);
  QFETCH(QStringList, texts);
  QFETCH(QList<int>, ids);
  // Opens one box per button, presses that button, and uses a fresh Seen each time so the button
  // texts are not appended twice.
  for (int press = 0; press < ids.size(); ++press) {
    Seen seen;
    QCOMPARE(ShowAndPress(type, press, &seen), ids[press]);
    QCOMPARE(seen.buttons, texts);
  }
}

void MessageBoxTest::givenButtonTextsReplaceTheDefaults() {
  Seen given;
  // Pressing index 1 with the given texts must still return the Cancel id, so replacing a text
  // does not change what the button returns.
  QCOMPARE(ShowAndPress(1, 1, &given, "确定", "取消", "您确定要清空全部记录？", {}, "messagebox"),
           texavo::kIdCancel);
  QCOMPARE(given.buttons, (QStringList{"确定", "取消"}));
  Seen other;
  ShowAndPress(3, 0, &other, "保存", "不保存");
  QCOMPARE(other.buttons, (QStringList{"保存", "不保存", "取消"}));  // the third stays default
  Seen empty;
  // Empty strings count as not given, and the default texts stay.
  ShowAndPress(1, 0, &empty, "", "");
  QCOMPARE(empty.buttons, (QStringList{"确定", "取消"}));
}

void MessageBoxTest::captionAndText() {
  Seen seen;
  ShowAndPress(0, 0, &seen, {}, {}, "磁盘空间不足", "创建桌面快捷方式");
  QCOMPARE(seen.title, QStringLiteral("创建桌面快捷方式"));
  QCOMPARE(seen.text, QStringLiteral("磁盘空间不足"));
  // The same Seen is reused here because only title, text and size are compared, and those are
  // overwritten rather than appended.
  ShowAndPress(0, 0, &seen, {}, {}, "磁盘空间不足", "");
  QCOMPARE(seen.title, QStringLiteral("提示"));  // the template's title
  // Short text keeps this size, and longTextMakesTheBoxTaller compares against it.
  QCOMPARE(seen.size, QSize(434, 204));
}

void MessageBoxTest::escapeAndCloseButton() {
  Seen seen;
  // Escape returns the same id as the close button below.
  QCOMPARE(ShowAndPress(1, -1, &seen), texavo::kIdClose);
  // The close button is not one of the three named buttons, so ShowAndPress cannot press it; this
  // case hooks the box directly.
  texavo::test::OnNextModal([](QWidget* box) {
    QTest::mouseClick(box->findChild<texavo::SButtonEx*>("btn_close"), Qt::LeftButton);
  });
  QCOMPARE(ShowMessageBoxEx(nullptr, "转换引擎未启动", "提示", 1), texavo::kIdClose);
}

void MessageBoxTest::longTextMakesTheBoxTaller() {
  Seen seen;
  // Four copies of the text force wrapping: the width stays 434 and only the height grows.
  const QString text =
      QStringLiteral("当前有转换任务进行中，关闭程序将会终止转换任务，请确认").repeated(4);
  ShowAndPress(1, 0, &seen, {}, {}, text, {}, "messagebox-long");
  QCOMPARE(seen.size.width(), 434);
  QVERIFY(seen.size.height() > 204);
}

void MessageBoxTest::platformBoxWithoutTheTemplate() {
  // Without the registered template the call falls back to a QMessageBox. Resources are registered
  // again right after the call and before any QCOMPARE, because a failed comparison returns early
  // and would leave later tests without the template.
  texavo::ReleaseSystemResources();
  QStringList texts;
  QString boxText;
  texavo::test::OnNextModal([&](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    QVERIFY(box != nullptr);
    boxText = box->text();
    for (QAbstractButton* button : box->buttons()) texts << button->text();
    QTest::mouseClick(box->buttons().value(1), Qt::LeftButton);
  });
  const int id = ShowMessageBoxEx(nullptr, "您确定要清空全部记录？", "提示", 1);
  texavo::RegisterSystemResources();
  QCOMPARE(id, texavo::kIdCancel);
  QCOMPARE(boxText, QStringLiteral("您确定要清空全部记录？"));
  // The order of buttons() can differ between platforms, so the texts are sorted before comparing.
  texts.sort();
  QCOMPARE(texts, (QStringList{"取消", "确定"}));
}

void MessageBoxTest::englishTexts() {
  QTranslator english;
  QVERIFY(english.load(":/i18n/uicontrol_en.qm"));
  // The translator is removed before the comparisons so that a failure does not leave English
  // texts installed for later tests; press 2 on type 3 presses Cancel.
  QCoreApplication::installTranslator(&english);
  Seen seen;
  ShowAndPress(3, 2, &seen, {}, {}, "您确定要清空全部记录？", {}, "messagebox-english");
  QCoreApplication::removeTranslator(&english);
  QCOMPARE(seen.buttons, (QStringList{"Yes", "No", "Cancel"}));
  QCOMPARE(seen.title, QStringLiteral("Notice"));
}

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
