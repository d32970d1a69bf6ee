// The main window's shell and the program's resources: the layouts carry the
// controls by name, every skin they and the code name exists, every text has
// an English translation, the task engine's messages have a Chinese one,
// Chinese shows with Simplified Chinese glyphs; and
// screenshots of the first page, a menu and a message box.
//
// CTest runs this at 100 %, at 150 % (QT_SCALE_FACTOR) and in English
// (LANGUAGE=en); TEXAVO_SHOT_SUFFIX names the screenshots of each run.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>
#include <thread>

#include "CommandLine.h"
#include "GuiTestSupport.h"
#include "MainDlg.h"
#include "ProgramResources.h"
#include "SetPageDlg.h"
#include "TaskText.h"
#include "app/Application.h"
#include "config/AppConfig.h"
#include "ui_XML_CONVERT_ITEM.h"
#include "ui_XML_MAINWND.h"
#include "ui_XML_PASSWORD.h"
#include "ui_XML_SETPAGE.h"
#include "ui_XML_UPDATE.h"
#include "uicontrol/Language.h"
#include "uicontrol/MessageBoxEx.h"
#include "uicontrol/SButtonEx.h"
#include "uicontrol/SHeaderCtrlEx.h"
#include "uicontrol/SImageWnd.h"
#include "uicontrol/SMcListViewEx.h"
#include "uicontrol/SMenuExFix.h"
#include "uicontrol/SProgress.h"
#include "uicontrol/Scale.h"
#include "uicontrol/SkinPool.h"
#include "uicontrol/UiResources.h"
#include "usage/Usage.h"

using namespace texavo;

namespace {

// The four menus whose item texts the English check reads.
const QStringList kMenus = {"SMENU:XML_MENU_SETTING", "SMENU:XML_MENU_FORMAT",
                            "SMENU:XML_MENU_PATH", "SMENU:XML_MENU_PAGE"};

// A folder-menu text as the running language shows it.
QString PathText(const char* text) { return QCoreApplication::translate("XML_MENU_PATH", text); }

// Each CTest run sets its own suffix, so the runs at 100 %, 150 % and in English keep separate
// screenshots; unset, the name is used as it is.
QString Shot(const QString& name) { return name + qEnvironmentVariable("TEXAVO_SHOT_SUFFIX"); }

// Every layout, built on a plain widget.
template <typename Form>
std::unique_ptr<QWidget> Build() {
  // The form object lives only for setupUi; the widget returned owns every control it made.
  auto widget = std::make_unique<QWidget>();
  Form form;
  form.setupUi(widget.get());
  return widget;
}

// The order matters where a name is looked up: the first layout holding it wins.
std::vector<std::unique_ptr<QWidget>> BuildAllLayouts() {
  std::vector<std::unique_ptr<QWidget>> all;
  all.push_back(Build<Ui::XML_MAINWND>());
  all.push_back(Build<Ui::XML_CONVERT_ITEM>());
  all.push_back(Build<Ui::XML_PASSWORD>());
  all.push_back(Build<Ui::XML_SETPAGE>());
  all.push_back(Build<Ui::XML_UPDATE>());
  return all;
}

// The ranges are CJK symbols and punctuation, the unified ideographs and the fullwidth forms, so a
// fullwidth comma counts as Chinese too.
bool HasChinese(const QString& text) {
  static const QRegularExpression cjk(
      QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
  return text.contains(cjk);
}

// Every text a user can see in the widget and its children.
QStringList VisibleTexts(QWidget* root) {
  // Titles, tooltips, label and button texts and header items are gathered; empty strings ride
  // along and HasChinese returns false for them, while line edit contents are not read.
  QStringList texts{root->windowTitle()};
  for (QWidget* w : root->findChildren<QWidget*>()) {
    texts << w->toolTip();
    if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
    if (auto* header = qobject_cast<SHeaderCtrlEx*>(w)) {
      for (int i = 0; i < header->ItemCount(); ++i) texts << header->ItemText(i);
    }
  }
  return texts;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void layoutsHoldTheNamedControls_data();
  void layoutsHoldTheNamedControls();
  void everyNamedSkinExists();
  void englishCoversEveryText();
  void taskMessagesFollowTheLanguage();
  void chineseUsesSimplifiedGlyphs();
  void firstPageScreenshot();
  void menuAndMessageBoxScreenshots();
  void workerMessagesReachTheWindow();
  void outputOptionMenus();
  void pageRangeEdits_data();
  void pageRangeEdits();
};

// Runs once, before every other slot, in this order.
void MainWindowTest::initTestCase() {
  texavo::test::UsePrivateEnvironment();
  RegisterSystemResources();
  LoadProgramResources(qApp);
}

void MainWindowTest::layoutsHoldTheNamedControls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("className");
  // Each pair is an object name and the exact class name its widget must report.
  const char* const main[][2] = {{"main", "QFrame"},
                                 {"orange_bg", "QFrame"},
                                 {"btn_return1", "texavo::SButtonEx"},
                                 {"btn_return2", "texavo::SButtonEx"},
                                 {"logo", "texavo::SImageWnd"},
                                 {"title", "QLabel"},
                                 {"btn_close", "texavo::SButtonEx"},
                                 {"btn_min", "texavo::SButtonEx"},
                                 {"btn_setting", "texavo::SButtonEx"},
                                 {"MainPage", "QWidget"},
                                 {"DragPage", "QWidget"},
                                 {"ConvertPage", "QWidget"},
                                 {"texavo", "texavo::SButtonEx"},
                                 {"pdf2excel", "texavo::SButtonEx"},
                                 {"pdf2ppt", "texavo::SButtonEx"},
                                 {"pdf2image", "texavo::SButtonEx"},
                                 {"image2pdf", "texavo::SButtonEx"},
                                 {"exportimage", "texavo::SButtonEx"},
                                 {"convert_title", "QLabel"},
                                 {"convert_icon", "texavo::SImageWnd"},
                                 {"btn_drag", "texavo::SButtonEx"},
                                 {"drag_txt", "QLabel"},
                                 {"btn_open", "texavo::SButtonEx"},
                                 {"btn_clear", "texavo::SButtonEx"},
                                 {"mclv_convert", "texavo::SMcListViewEx"},
                                 {"mclv_quick_header", "texavo::SHeaderCtrlEx"},
                                 {"btn_format", "texavo::SButtonEx"},
                                 {"btn_path", "texavo::SButtonEx"},
                                 {"link_path", "QLabel"},
                                 {"btn_convert", "texavo::SButtonEx"}};
  for (const auto& [name, cls] : main) {
    // The row name carries the layout's name for the report only; the lookup searches every
    // layout.
    QTest::newRow(qPrintable(QStringLiteral("XML_MAINWND/") + name)) << name << cls;
  }
  const char* const row[][2] = {{"disable_bg", "QFrame"},
                                {"bg", "QFrame"},
                                {"col1", "QWidget"},
                                {"col5", "QWidget"},
                                {"txt_name", "QLabel"},
                                {"txt_page", "texavo::SButtonEx"},
                                {"txt_format", "QLabel"},
                                {"progress", "texavo::SProgress"},
                                {"img_ico", "texavo::SImageWnd"},
                                {"txt_res", "QLabel"},
                                {"btn_openfolder", "texavo::SButtonEx"},
                                {"btn_delete", "texavo::SButtonEx"}};
  for (const auto& [name, cls] : row) {
    QTest::newRow(qPrintable(QStringLiteral("XML_CONVERT_ITEM/") + name)) << name << cls;
  }
  // Controls of the remaining layouts, under one prefix.
  const char* const dialogs[][2] = {{"update_div", "QWidget"},
                                    {"updateing_div", "QWidget"},
                                    {"download_pro", "texavo::SProgress"},
                                    {"down_text", "QLabel"},
                                    {"btn_update", "texavo::SButtonEx"},
                                    {"btn_install", "texavo::SButtonEx"},
                                    {"btn_retry", "texavo::SButtonEx"},
                                    {"btn_cancel1", "texavo::SButtonEx"},
                                    {"psd_edit", "QLineEdit"},
                                    {"msg_txt", "QLabel"},
                                    {"psd_error", "QLabel"},
                                    {"psd_txt", "QLabel"},
                                    {"start_edit", "QLineEdit"},
                                    {"end_edit", "QLineEdit"},
                                    {"btn_ok", "texavo::SButtonEx"},
                                    {"btn_cancel", "texavo::SButtonEx"}};
  for (const auto& [name, cls] : dialogs) {
    QTest::newRow(qPrintable(QStringLiteral("dialogs/") + name)) << name << cls;
  }
}

void MainWindowTest::layoutsHoldTheNamedControls() {
  QFETCH(QString, name);
  QFETCH(QString, className);
  // Every row builds all five layouts afresh, so nothing one row does carries into the next.
  const auto layouts = BuildAllLayouts();
  QWidget* found = nullptr;
  for (const auto& layout : layouts) {
    // The first layout with a widget of that name decides, in BuildAllLayouts order.
    if ((found = layout->findChild<QWidget*>(name)) != nullptr) break;
  }
  QVERIFY2(found != nullptr, qPrintable(name));
  // className includes the namespace, hence texavo::SButtonEx, and must match exactly: a subclass
  // of the expected class fails.
  QCOMPARE(QString::fromLatin1(found->metaObject()->className()), className);
}

void MainWindowTest::everyNamedSkinExists() {
  // The skins the layouts name ...
  QStringList names;
  for (const auto& layout : BuildAllLayouts()) {
    QList<QWidget*> widgets = layout->findChildren<QWidget*>();
    // The layout's own root widget is read too, not only its children.
    widgets << layout.get();
    for (QWidget* w : widgets) {
      w->ensurePolished();  // the style sheet's classes set skins too
      for (const char* property :
           {"skin", "iconSkin", "shadowSkin", "itemSkin", "bkgndSkin", "posSkin"}) {
        const QString skin = w->property(property).toString();
        if (!skin.isEmpty()) names << skin;
      }
    }
  }
  // This skin is set by the style sheet's class, so finding it shows that polishing took effect.
  QVERIFY(names.contains("skin_convert_bg"));  // from the style sheet's class
  // ... and those the windows' code switches to.
  names << "skin_caption_minimize_orange"
        << "skin_caption_setting_orange"
        << "skin_caption_close_white"
        << "skin_up"
        << "skin_down"
        << "skin_down_gray"
        << "skin_suc_ico"
        << "skin_fail_ico"
        << "skin_openfile"
        << "skin_openfolder"
        << "skin_shortcut"
        << "skin_update"
        << "skin_about"
        << "skin_warning"
        << "skin_window_toast_bk"
        << "skin_update_progress_red"
        << "skin_btn_sub_close";
  for (const char* mode :
       {"texavo", "pdf2excel", "pdf2ppt", "pdf2image", "image2pdf", "exportimage"}) {
    // Each mode has a large and a small skin, for instance skin_pdf2ppt and skin_pdf2ppt_small.
    names << QStringLiteral("skin_%1").arg(mode) << QStringLiteral("skin_%1_small").arg(mode);
  }
  // With duplicates gone, each skin is looked up once.
  names.removeDuplicates();
  for (const QString& name : names) QVERIFY2(SkinPool::Instance().Contains(name), qPrintable(name));
  // Frames by state where the controls draw states.
  for (const char* stateful : {"skin_btn_ok", "skin_btn_cancel", "skin_caption_close_gray",
                               "skin_openfile", "skin_drag_image"}) {
    // Four frames, one per state, for these; the list background has three.
    QCOMPARE(SkinPool::Instance().States(stateful), 4);
  }
  QCOMPARE(SkinPool::Instance().States("skin_convert_bg"), 3);
}

void MainWindowTest::englishCoversEveryText() {
  std::vector<std::unique_ptr<QTranslator>> translators;
  for (const char* file :
       {":/i18n/uicontrol_en.qm", ":/i18n/texavo_en.qm", ":/i18n/texavo_resources_en.qm"}) {
    // Each of the three files must load from the resources; all stay installed while the texts are
    // read.
    translators.push_back(std::make_unique<QTranslator>());
    QVERIFY(translators.back()->load(file));
    QCoreApplication::installTranslator(translators.back().get());
  }
  QStringList untranslated;
  for (const auto& layout : BuildAllLayouts()) {
    for (const QString& text : VisibleTexts(layout.get())) {
      // Any Chinese character left in a visible text marks it untranslated, reported under the
      // layout's object name.
      if (HasChinese(text)) untranslated << layout->objectName() + ": " + text;
    }
  }
  for (const QString& id : kMenus) {
    SMenuExFix menu;
    // LoadMenu must succeed for each id.
    QVERIFY(menu.LoadMenu(id, nullptr));
    for (auto* item : menu.Window()->findChildren<SMenuExItemFix*>()) {
      if (HasChinese(item->Text())) untranslated << id + ": " + item->Text();
    }
  }
  // The message box's own texts, and a message the program shows.
  SMessageBoxExImpl::Params params;
  // A yes/no/cancel box, so its own button texts are read along with the message.
  params.type = kMbYesNoCancel;
  params.text = QStringLiteral("您确定要清空全部记录？");
  SMessageBoxExImpl box(params);
  for (const QString& text : VisibleTexts(&box)) {
    if (HasChinese(text)) untranslated << "SYS_XML_MSGBOX: " + text;
  }
  // The translators are removed before the verdict, so every later test in the run sees the
  // language it started with, whether this one passes or fails.
  for (auto& translator : translators) QCoreApplication::removeTranslator(translator.get());
  QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join("\n")));
}

// The engine's messages, which it shares with the command line, are written
// in English: a Chinese window shows every one translated, an English window
// as the engine words them; names and numbers are filled in either way.
void MainWindowTest::taskMessagesFollowTheLanguage() {
  // True in the English run, so the expectations switch between the two columns.
  const bool english = WantsEnglish(UserLanguage());
  const struct {
    TaskMessage message;
    const char* chinese;
    const char* english;
  } cases[] = {
      {{TaskMessageId::kFileMissing, "a & b.pdf", 0},
       "文件不存在：a & b.pdf",
       "file not found: a & b.pdf"},
      {{TaskMessageId::kConversionFailedCode, {}, 12},
       "转换失败，错误代码 12",
       "conversion failed with error code 12"},
      {{TaskMessageId::kWaitingForTurn, {}, 0},
       "正在等待其他转换完成",
       "waiting for another conversion"},
  };
  for (const auto& c : cases) {
    // The name with its ampersand and the number 12 must come through unchanged in both languages.
    QCOMPARE(WindowTaskMessage(c.message), QString::fromUtf8(english ? c.english : c.chinese));
  }
  // The table check below is for the Chinese window only.
  if (english) return;
  QStringList untranslated;
  size_t count = 0;
  // The table's length comes back through count.
  const TaskMessageText* table = TaskMessageTable(&count);
  for (size_t i = 0; i < count; ++i) {
    // Each message is formatted with "%s" as its name and 0 as its number, so every entry formats
    // whether or not it takes a name or number.
    const QString text = WindowTaskMessage({table[i].id, "%s", 0});
    // Entries with empty text are skipped; any other that comes out without a Chinese character is
    // listed.
    if (*table[i].text != '\0' && !HasChinese(text)) untranslated << text;
  }
  QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join("\n")));
}

void MainWindowTest::chineseUsesSimplifiedGlyphs() {
  QLabel label(QStringLiteral("转换"));
  // The label's font must resolve to the Simplified Chinese family, so the environment needs that
  // font installed.
  QCOMPARE(QFontInfo(label.font()).family(), QStringLiteral("Noto Sans CJK SC"));
}

void MainWindowTest::firstPageScreenshot() {
  CMainDlg dlg;
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  // The window is 792 by 546 at every scale the runs use, and its own scale must match the device
  // pixel ratio.
  QCOMPARE(dlg.size(), QSize(792, 546));
  QCOMPARE(dlg.GetScale(), ScaleForRatio(dlg.devicePixelRatioF()));
  QVERIFY(dlg.ui()->MainPage->isVisible());
  QVERIFY(!dlg.ui()->DragPage->isVisible() && !dlg.ui()->ConvertPage->isVisible());
  // SaveScreenshot must return a non-empty result for the shot to count.
  QVERIFY(!texavo::test::SaveScreenshot(&dlg, Shot("mainwindow-mainpage")).isEmpty());
}

void MainWindowTest::menuAndMessageBoxScreenshots() {
  CMainDlg dlg;
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  SMenuExFix menu;
  QVERIFY(menu.LoadMenu("SMENU:XML_MENU_SETTING", &dlg));
  // The handler runs once the menu pops up: it saves the shot, then EndMenu closes the menu with
  // no item chosen, so TrackPopupMenu returns 0.
  texavo::test::OnNextPopup([&](QWidget*) {
    texavo::test::SaveScreenshot(menu.Window(), Shot("menu-setting"));
    SMenuExFix::EndMenu();
  });
  // A point 32 below the settings button's top left corner; the menu opens 60 to its left.
  const QPoint below = dlg.ui()->btn_setting->mapToGlobal(QPoint(0, 32));
  QCOMPARE(menu.TrackPopupMenu(0, below.x() - 60, below.y(), &dlg, dlg.GetScale()), 0);

  SMenuExFix format;
  QVERIFY(format.LoadMenu("SMENU:XML_MENU_FORMAT", &dlg));
  // Items 416 to 420 are made visible so the shot shows them and 419 can be clicked.
  for (int id : {416, 417, 418, 419, 420}) format.FindChildByID(id)->setVisible(true);
  texavo::test::OnNextPopup([&](QWidget*) {
    texavo::test::SaveScreenshot(format.Window(), Shot("menu-format"));
    // Clicking item 419 ends the menu with it, the value TrackPopupMenu must return.
    QTest::mouseClick(format.FindChildByID(419), Qt::LeftButton);
  });
  QCOMPARE(format.TrackPopupMenu(0, 300, 300, &dlg, dlg.GetScale()), 419);

  // The box runs modally, so its screenshot and the Escape that closes it come from the handler;
  // the box's answer is not checked.
  texavo::test::OnNextModal([](QWidget* box) {
    texavo::test::SaveScreenshot(box, Shot("messagebox-main"));
    QTest::keyClick(box, Qt::Key_Escape);
  });
  ShowMessageBoxEx(&dlg, "当前有转换任务进行中，关闭程序将会终止转换任务，请确认", "", kMbOkCancel,
                   dlg.GetScale());
}

void MainWindowTest::workerMessagesReachTheWindow() {
  // OnInitDialog takes an Application and must succeed before the window's link is read.
  Application application(nullptr);
  CMainDlg dlg;
  dlg.show();
  QVERIFY(dlg.OnInitDialog(application));
  MainWindowLink* link = AppConfig::Instance().mainWindow;
  QVERIFY(link != nullptr);
  // A worker's RunOnUi runs on the window's thread while the worker waits.
  QThread* uiThread = QThread::currentThread();
  QThread* ranOn = nullptr;
  // The worker blocks in RunOnUi until the window's thread runs the call, so QTRY_VERIFY spins the
  // event loop for it first; joining before that would wait forever.
  std::thread worker([&] { RunOnUi([&] { ranOn = QThread::currentThread(); }); });
  QTRY_VERIFY(ranOn != nullptr);
  worker.join();
  QCOMPARE(ranOn, uiThread);
  // The message-box message shows a box and waits for it.
  QString shown;
  // The handler reads the box's text and presses its first button, which lets the sender's call
  // return.
  texavo::test::OnNextModal([&](QWidget* box) {
    shown = box->findChild<QLabel*>("msgtext")->text();
    QTest::mouseClick(box->findChild<SButtonEx*>("button1st"), Qt::LeftButton);
  });
  std::thread sender([] { ShowMessageOnMainWindow("目标文件不存在，请重新转换后再试"); });
  QTRY_VERIFY(!shown.isEmpty());
  sender.join();
  // Either text passes, as the run's language decides which one is shown.
  QVERIFY(shown == QStringLiteral("目标文件不存在，请重新转换后再试") ||
          shown.startsWith(QStringLiteral("The result file")));
  // Plain paths of a later start with a PDF among them wait for a mode.
  const QString pdf = qEnvironmentVariable("HOME") + QStringLiteral("/报告 1.pdf");
  const QString png = qEnvironmentVariable("HOME") + QStringLiteral("/scan.png");
  // The files are made, empty, on disk because intake counts only files that exist.
  for (const QString& file : {pdf, png}) {
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
  }
  // Only the text before the NUL is taken as the command line, so the trailing junk adds no file.
  dlg.OnCopyData(JoinCommandLine({pdf.toStdString(), png.toStdString()}) + '\0' + "junk");
  // No mode is chosen yet, so the window stays on its first page and holds the files.
  QCOMPARE(dlg.CurrentPage(), int(CMainDlg::kMainPage));
  QCOMPARE(dlg.TakeHeldFiles(), (std::vector<std::string>{pdf.toStdString(), png.toStdString()}));
  // Taking the held files empties them, so a second take finds none.
  QVERIFY(dlg.TakeHeldFiles().empty());
}

// The format menu offers the mode's formats (extraction: the five image
// formats) and none in images to PDF; the folder menu keeps its choice when
// the folder browser is cancelled; leaving a hover menu's band closes it.
void MainWindowTest::outputOptionMenus() {
  CMainDlg dlg;
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  Ui::XML_MAINWND* ui = dlg.ui();
  dlg.SelectMode(106, false);
  dlg.ShowPage(CMainDlg::kConvertPage);
  QCOMPARE(ui->btn_format->text(), QStringLiteral(".PNG"));
  QStringList offered;
  // The handler lists the items shown, in menu order, then clicks item 417.
  texavo::test::OnNextPopup([&](QWidget* popup) {
    for (auto* item : popup->findChildren<SMenuExItemFix*>()) {
      if (item->isVisible()) offered << item->Text();
    }
    for (auto* item : popup->findChildren<SMenuExItemFix*>()) {
      if (item->Id() == 417) QTest::mouseClick(item, Qt::LeftButton);
    }
  });
  // Hovering the button opens the format menu and returns once the click has chosen an item.
  dlg.OnBtnFormat_MouseHover();
  QCOMPARE(offered, (QStringList{".BMP", ".JPG", ".PNG", ".TIF", ".GIF"}));
  QCOMPARE(dlg.FormatId(), 417);
  QCOMPARE(ui->btn_format->text(), QStringLiteral(".JPG"));
  // A change of mode takes the mode's default format.
  dlg.SelectMode(101, false);
  // Mode 101's default format, 411, shown as .DOCX, replaces the chosen .JPG.
  QCOMPARE(dlg.FormatId(), 411);
  QCOMPARE(ui->btn_format->text(), QStringLiteral(".DOCX"));

  // The cursor leaves the button and the band below it: the menu ends.
  QCursor::setPos(ui->btn_format->mapToGlobal(ui->btn_format->rect().center()));
  bool opened = false;
  texavo::test::OnNextPopup([&](QWidget*) {
    opened = true;
    // Moving to (700, 60) of the window leaves the button and the band below it, which must close
    // the menu with no choice, so 411 stays.
    QCursor::setPos(dlg.mapToGlobal(QPoint(700, 60)));
  });
  dlg.OnBtnFormat_MouseHover();
  QVERIFY(opened);
  QCOMPARE(dlg.FormatId(), 411);

  // Images to PDF has no format menu.
  dlg.SelectMode(105, false);
  dlg.OnBtnFormat_MouseHover();
  // Mode 105 opens no popup at all.
  QCOMPARE(QApplication::activePopupWidget(), nullptr);
  QCOMPARE(ui->btn_path->text(), PathText("和图片相同路径"));

  // A custom folder whose browser is cancelled changes nothing.
  const auto choosePath = [&](int id, const std::function<void(QWidget*)>& inBrowser) {
    // The browser's handler is armed from within the popup handler, before the click on the item
    // opens the browser; id and inBrowser are copied into the handler.
    texavo::test::OnNextPopup([&, id, inBrowser](QWidget* popup) {
      if (inBrowser) texavo::test::OnNextModal(inBrowser);
      for (auto* item : popup->findChildren<SMenuExItemFix*>()) {
        if (item->Id() == id) QTest::mouseClick(item, Qt::LeftButton);
      }
    });
    dlg.OnBtnPath_MouseHover();
  };
  // Item 512 opens the folder browser; rejecting it must leave the text and the empty folder as
  // they were.
  choosePath(512, [](QWidget* browser) { static_cast<QDialog*>(browser)->reject(); });
  QCOMPARE(ui->btn_path->text(), PathText("和图片相同路径"));
  QVERIFY(dlg.OutputFolder().empty());
  // A folder chosen: it ends with a separator and survives a change of mode.
  const QString folder = qEnvironmentVariable("HOME");
  choosePath(512, [folder](QWidget* browser) {
    auto* dialog = static_cast<QFileDialog*>(browser);
    // The folder shown is the one chosen; naming it in the file box would
    // depend on the dialog's file list, which loads on a thread of its own.
    dialog->setDirectory(folder);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept is protected
  });
  // The chosen folder comes back with a trailing slash.
  QCOMPARE(QString::fromStdString(dlg.OutputFolder()), folder + u'/');
  QVERIFY(ui->link_path->isVisible());
  // Mode 102 keeps the folder and names it a custom path.
  dlg.SelectMode(102, false);
  QCOMPARE(ui->btn_path->text(), PathText("自定义路径"));
  // Item 511 opens no browser; it clears the folder and the button names the PDF's own folder.
  choosePath(511, nullptr);
  QVERIFY(dlg.OutputFolder().empty());
  QCOMPARE(ui->btn_path->text(), PathText("和PDF相同路径"));
}

// Typing into the range dialog of a 12-page file that starts at "1-12" (or
// "3-5"): each step selects the whole edit first unless it is appended ("+").
void MainWindowTest::pageRangeEdits_data() {
  QTest::addColumn<QString>("range");
  QTest::addColumn<QStringList>("steps");  // "s:text", "e:text", "s+:text", "e+:text"
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<bool>("okEnabled");
  // 30 is above the 12 pages, so the end becomes 12.
  QTest::newRow("end above the count") << "1-12" << QStringList{"e:30"} << "1"
                                       << "12" << true;
  // A start of 9 above the end of 5 is brought down to 5.
  QTest::newRow("start follows the end down") << "3-5" << QStringList{"s:9"} << "5"
                                              << "5" << true;
  // An end of 2 below the start of 3 pulls the start down to 2.
  QTest::newRow("end below the start") << "3-5" << QStringList{"e:2"} << "2"
                                       << "2" << true;
  // "0", then "00", then "007" end as "7".
  QTest::newRow("leading zeros dropped") << "1-12" << QStringList{"e:0", "e+:0", "e+:7"} << "1"
                                         << "7" << true;
  // A lone 0 empties the start and disables OK.
  QTest::newRow("zero alone is empty") << "1-12" << QStringList{"s:0"} << ""
                                       << "12" << false;
  // The paste drops the comma, and 15 is above both the end and the 12 pages, so the start becomes
  // 12.
  QTest::newRow("separators pasted") << "1-12" << QStringList{"s:1,5"} << "12"
                                     << "12" << true;
  // Only the digit of "-4.a" survives.
  QTest::newRow("letters and signs") << "1-12" << QStringList{"e:-4.a"} << "1"
                                     << "4" << true;
  // The start is emptied first; the end of 8 then fills it with 8.
  QTest::newRow("empty start filled from the end") << "1-12" << QStringList{"s:", "e:8"} << "8"
                                                   << "8" << true;
  // Eleven digits, more than a number holds, leave the end at 12.
  QTest::newRow("more digits than a number holds") << "1-12" << QStringList{"e:99999999999"} << "1"
                                                   << "12" << true;
}

void MainWindowTest::pageRangeEdits() {
  QFETCH(QString, range);
  QFETCH(QStringList, steps);
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(bool, okEnabled);
  // A 12-page file whose dialog opens with the given range.
  CSetPageDlg dialog(range.toStdString(), 12);
  auto* startEdit = dialog.findChild<QLineEdit*>("start_edit");
  auto* endEdit = dialog.findChild<QLineEdit*>("end_edit");
  for (const QString& step : steps) {
    QLineEdit* edit = step.startsWith('s') ? startEdit : endEdit;
    // The text is everything after the first colon, empty for "s:".
    const QString text = step.mid(step.indexOf(':') + 1);
    // Only "s+" and "e+" have a plus as their second character; every other step replaces the
    // edit's whole text.
    if (step[1] != u'+') edit->selectAll();
    if (text.isEmpty()) {
      // With the text selected, Delete empties the edit.
      QTest::keyClick(edit, Qt::Key_Delete);
    } else if (text.contains(',')) {
      // Text with a comma goes in through the clipboard as one paste, so the edit sees the
      // separators arrive together.
      QGuiApplication::clipboard()->setText(text);
      edit->paste();
    } else {
      // Other text is typed key by key.
      QTest::keyClicks(edit, text);
    }
  }
  QCOMPARE(startEdit->text(), start);
  QCOMPARE(endEdit->text(), end);
  QCOMPARE(dialog.findChild<SButtonEx*>("btn_ok")->isEnabled(), okEnabled);
}

// QTEST_MAIN makes the application and runs every slot of MainWindowTest.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
