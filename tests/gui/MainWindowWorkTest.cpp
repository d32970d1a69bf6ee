// The main window at work with the real server package in a private home:
// modes and pages, files dropped and passed on command lines, page counts
// read by the server, conversions to finished rows with their files on disk,
// the password dialog, deleting a queued row, and closing while converting;
// a failed row tells why in its tooltip, a row waiting for another front
// end's conversion says so.
//
// CTest runs it at 100 %, and the screenshot cases again at 150 %
// (TEXAVO_SHOT_SUFFIX names the screenshots of each run).
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QtTest>

#include "CommandLine.h"
#include "ConvertMcAdapter.h"
#include "FreePort.h"
#include "GuiTestSupport.h"
#include "ImageFiles.h"
#include "MainDlg.h"
#include "PdfFixtures.h"
#include "ProgramResources.h"
#include "app/Application.h"
#include "platform/ExclusiveLock.h"
#include "tasks/AsyncTask.h"
#include "ui_XML_MAINWND.h"
#include "uicontrol/MessageBoxEx.h"
#include "uicontrol/SButtonEx.h"
#include "uicontrol/SMenuExFix.h"
#include "uicontrol/STipCtrlEx.h"
#include "uicontrol/UiResources.h"

using namespace texavo;

namespace {

constexpr int kServerWaitMs = 60000;

QString Shot(const QString& name) { return name + qEnvironmentVariable("TEXAVO_SHOT_SUFFIX"); }

// Drags paths onto target and drops them; true when the drop was taken.
bool Drop(QWidget* target, const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  const QPoint pos = target->rect().center();
  QDragEnterEvent enter(pos, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// Presses the box's button with id when the next modal box shows; keeps its text.
void AnswerNextBox(int id, QString* text = nullptr) {
  texavo::test::OnNextModal([id, text](QWidget* box) {
    if (text != nullptr) *text = box->findChild<QLabel*>("msgtext")->text();
    const char* name = id == kIdOk ? "button1st" : "button2nd";
    QTest::mouseClick(box->findChild<SButtonEx*>(name), Qt::LeftButton);
  });
}

}  // namespace

class MainWindowWorkTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void cleanup();

  void modeButtonsLeadToTheirAddPage();
  void droppedPdfsReadTheirPageCounts();
  void imagesConvertToFinishedRows();
  void passwordFillsInThePageCount();
  void laterCommandLinesFollowTheMode();
  void imagesBecomeOnePdf();
  void failedRowsTellWhy();
  void waitingForAnotherConversionIsShown();
  void deletingAQueuedRowCancelsOnlyIt();
  void aFileAddedAgainReadsItsPageCount();
  void closingWhileConvertingAsksFirst();

 private:
  QString Pdf(const QString& name, int pages);
  QString RowText(int row, const char* child);
  QString RowTip(int row);
  // Back to the modes with an empty list, confirming when asked.
  void Reset();
  bool WaitPageCounts();

  std::unique_ptr<Application> app_;
  std::unique_ptr<CMainDlg> dlg_;
  QString files_;
};

void MainWindowWorkTest::initTestCase() {
  texavo::test::UsePrivateEnvironment();
  RegisterSystemResources();
  LoadProgramResources(qApp);
  QVERIFY(texavo::test::PreparePackage(testsupport::FreeLoopbackPort()));
  files_ = qEnvironmentVariable("HOME") + QStringLiteral("/files");
  QDir().mkpath(files_);

  app_ = std::make_unique<Application>(nullptr);
  QCOMPARE(app_->Initialize(), Application::Instance::kFirst);
  app_->CheckServerPackage();
  dlg_ = std::make_unique<CMainDlg>();
  QVERIFY(dlg_->OnInitDialog(*app_));
  app_->StartSupervision();
  dlg_->show();
  QVERIFY(QTest::qWaitForWindowExposed(dlg_.get()));
  // The server binds its port a moment after it starts.
  CAsyncTask::Instance().WaitSolid(nullptr);
}

void MainWindowWorkTest::cleanupTestCase() {
  if (dlg_ && dlg_->isVisible()) {
    CAsyncTask::Instance().CancelAll();
    dlg_->close();
  }
  dlg_.reset();
  if (app_) app_->Shutdown();
  app_.reset();
  texavo::test::EndServersOfThisTest(5000);
}

void MainWindowWorkTest::cleanup() {
  if (dlg_ && dlg_->isVisible()) Reset();
}

QString MainWindowWorkTest::Pdf(const QString& name, int pages) {
  const QString path = files_ + u'/' + name;
  if (!QFile::exists(path)) testsupport::WriteTextPdf(path.toStdString(), pages);
  return path;
}

QString MainWindowWorkTest::RowText(int row, const char* child) {
  QWidget* window = dlg_->ui()->mclv_convert->RowWindow(row);
  if (window == nullptr) return QStringLiteral("<no row window>");
  if (auto* button = window->findChild<QAbstractButton*>(child)) return button->text();
  auto* label = window->findChild<QLabel*>(child);
  return label != nullptr && label->isVisible() ? label->text() : QString();
}

// The tooltip of the row's state text.
QString MainWindowWorkTest::RowTip(int row) {
  QWidget* window = dlg_->ui()->mclv_convert->RowWindow(row);
  return window != nullptr ? window->findChild<QLabel*>("txt_res")->toolTip()
                           : QStringLiteral("<no row window>");
}

void MainWindowWorkTest::Reset() {
  QTRY_VERIFY_WITH_TIMEOUT(CAsyncTask::Instance().count == 0, kServerWaitMs);
  QTRY_VERIFY(!dlg_->IsBusy());
  if (dlg_->CurrentPage() == CMainDlg::kConvertPage && dlg_->Adapter()->getCount() > 0) {
    AnswerNextBox(kIdOk);
  }
  dlg_->OnReturn();
  QCOMPARE(dlg_->CurrentPage(), int(CMainDlg::kMainPage));
  QCOMPARE(dlg_->Adapter()->getCount(), 0);
}

bool MainWindowWorkTest::WaitPageCounts() {
  (void)QTest::qWaitFor(
      [this] {
        for (const FileItem& item : dlg_->Adapter()->Items()) {
          if (item.pageCount == -1) return false;
        }
        return CAsyncTask::Instance().count == 0;
      },
      kServerWaitMs);
  return CAsyncTask::Instance().count == 0;
}

void MainWindowWorkTest::modeButtonsLeadToTheirAddPage() {
  Ui::XML_MAINWND* ui = dlg_->ui();
  QVERIFY(!texavo::test::SaveScreenshot(dlg_.get(), Shot("work-mainpage")).isEmpty());
  QTest::mouseClick(ui->image2pdf, Qt::LeftButton);
  QCOMPARE(dlg_->CurrentPage(), int(CMainDlg::kDragPage));
  QCOMPARE(dlg_->DocType(), 105);
  QVERIFY(ui->drag_txt->text() == QStringLiteral("点击添加图片 或 拖拽到此区域") ||
          ui->drag_txt->text().contains("image", Qt::CaseInsensitive));
  QTest::mouseClick(ui->btn_return1, Qt::LeftButton);
  QCOMPARE(dlg_->CurrentPage(), int(CMainDlg::kMainPage));
  QCOMPARE(dlg_->DocType(), 100);
  // The same mode again after returning: its add page, its title.
  QTest::mouseClick(ui->pdf2image, Qt::LeftButton);
  QCOMPARE(dlg_->DocType(), 104);
  QCOMPARE(ui->convert_title->text(), ui->pdf2image->text());
  QCOMPARE(ui->btn_format->text(), QStringLiteral(".PNG"));
  QVERIFY(ui->DragPage->isVisible() && ui->btn_return1->isVisible() && !ui->logo->isVisible());
  QVERIFY(!texavo::test::SaveScreenshot(dlg_.get(), Shot("work-dragpage-pdf2image")).isEmpty());
  // A folder dropped on the add page adds nothing and keeps the page.
  QVERIFY(Drop(ui->btn_drag, {files_}));
  QCOMPARE(dlg_->CurrentPage(), int(CMainDlg::kDragPage));
}

void MainWindowWorkTest::droppedPdfsReadTheirPageCounts() {
  Ui::XML_MAINWND* ui = dlg_->ui();
  const QString three = Pdf("three & more.pdf", 3);
  const QString five = Pdf("five.pdf", 5);
  const QString jpg = files_ + QStringLiteral("/photo.jpg");
  testsupport::WriteAll(jpg.toStdString(), "not really");
  QVERIFY(Drop(ui->pdf2excel, {three, files_, five, jpg, files_ + "/gone.pdf"}));
  QCOMPARE(dlg_->DocType(), 102);
  QCOMPARE(dlg_->CurrentPage(), int(CMainDlg::kConvertPage));
  QCOMPARE(dlg_->Adapter()->getCount(), 3);
  QCOMPARE(RowText(0, "txt_page"), QStringLiteral("正在读取页数"));
  QCOMPARE(RowText(0, "txt_name"), QStringLiteral("three & more.pdf"));
  QCOMPARE(RowText(2, "txt_res"), QStringLiteral("不支持的格式"));
  QVERIFY(!ui->btn_convert->isEnabled());
  QVERIFY(WaitPageCounts());
  QCOMPARE(RowText(0, "txt_page"), QStringLiteral("1-3页"));
  QCOMPARE(RowText(1, "txt_page"), QStringLiteral("1-5页"));
  QCOMPARE(RowText(1, "txt_format"), ui->pdf2excel->text());
  QVERIFY(ui->btn_convert->isEnabled());
  // The same path again changes nothing; another letter case is another file.
  QVERIFY(Drop(ui->mclv_convert->viewport(), {five}));
  QCOMPARE(dlg_->Adapter()->getCount(), 3);
  QVERIFY(ui->orange_bg->isVisible() && ui->btn_return2->isVisible());
  QVERIFY(!texavo::test::SaveScreenshot(dlg_.get(), Shot("work-convertpage-pagecounts")).isEmpty());

  // The row's page menu opens the range dialog; OK sets the row's range.
  texavo::test::OnNextPopup([](QWidget* popup) {
    texavo::test::OnNextModal([](QWidget* dialog) {
      texavo::test::SaveScreenshot(dialog, Shot("work-dialog-pagerange"));
      auto* end = dialog->findChild<QLineEdit*>("end_edit");
      QCOMPARE(end->text(), QStringLiteral("5"));
      end->selectAll();
      QTest::keyClicks(end, "4");
      auto* start = dialog->findChild<QLineEdit*>("start_edit");
      start->selectAll();
      QTest::keyClicks(start, "2");
      QTest::mouseClick(dialog->findChild<SButtonEx*>("btn_ok"), Qt::LeftButton);
    });
    QTest::mouseClick(popup->findChild<SMenuExItemFix*>(), Qt::LeftButton);
  });
  QTest::mouseClick(ui->mclv_convert->RowWindow(1)->findChild<SButtonEx*>("txt_page"),
                    Qt::LeftButton);
  QCOMPARE(dlg_->Adapter()->Item(1)->convertRange, std::string("2-4"));
  QCOMPARE(RowText(1, "txt_page"), QStringLiteral("2-4页"));
}

void MainWindowWorkTest::imagesConvertToFinishedRows() {
  Ui::XML_MAINWND* ui = dlg_->ui();
  const QString two = Pdf("two pages.pdf", 2);
  const QString four = Pdf("four pages.pdf", 4);
  const QString damaged = files_ + QStringLiteral("/damaged.pdf");
  testsupport::WriteAll(damaged.toStdString(), "%PDF-1.4\nthis is no PDF\n");
  QVERIFY(Drop(ui->pdf2image, {two, four, damaged}));
  QVERIFY(WaitPageCounts());
  QCOMPARE(RowText(2, "txt_res"), QStringLiteral("处理失败"));
  QCOMPARE(RowText(2, "txt_page"), QStringLiteral("无法读取页数"));
  QCOMPARE(RowTip(2), QStringLiteral("文件无法打开（已损坏，或不是PDF文件）"));
  QCOMPARE(RowTip(0), QString());

  QTest::mouseClick(ui->btn_convert, Qt::LeftButton);
  // The unreadable row left at the start; the others convert.
  QCOMPARE(dlg_->Adapter()->getCount(), 2);
  QVERIFY(dlg_->IsBusy());
  QVERIFY(!ui->btn_return2->isEnabled() && !ui->btn_open->isEnabled());
  QVERIFY(!Drop(ui->mclv_convert->viewport(), {damaged}));  // refused while busy
  QTRY_VERIFY_WITH_TIMEOUT(!dlg_->IsBusy(), kServerWaitMs);
  QCOMPARE(RowText(0, "txt_res"), QStringLiteral("转换成功"));
  QCOMPARE(RowText(1, "txt_res"), QStringLiteral("转换成功"));
  const int pages[] = {2, 4};
  for (int row = 0; row < 2; ++row) {
    const FileItem* item = dlg_->Adapter()->Item(row);
    const QDir folder(QString::fromStdString(item->outFilePath));
    QVERIFY2(folder.exists(), item->outFilePath.c_str());
    QCOMPARE(folder.entryList({"*.png"}, QDir::Files).size(), pages[row]);
    QWidget* window = ui->mclv_convert->RowWindow(row);
    QVERIFY(window->findChild<QWidget*>("btn_open")->isVisible());
    QVERIFY(window->findChild<QWidget*>("btn_openfolder")->isVisible());
    QVERIFY(!window->findChild<QWidget*>("progress")->isVisible());
  }
  QVERIFY(ui->btn_convert->isEnabled() && ui->btn_return2->isEnabled());
  QVERIFY(!texavo::test::SaveScreenshot(dlg_.get(), Shot("work-convertpage-finished")).isEmpty());

  // A result moved away: opening it tells the user.
  QDir(QString::fromStdString(dlg_->Adapter()->Item(0)->outFilePath)).removeRecursively();
  QString told;
  AnswerNextBox(kIdOk, &told);
  dlg_->Adapter()->OpenResult(0);
  QVERIFY(told == QStringLiteral("目标文件不存在，请重新转换后再试") ||
          told.startsWith(QStringLiteral("The result")));
}

void MainWindowWorkTest::passwordFillsInThePageCount() {
  const QString plain = Pdf("secret-plain.pdf", 6);
  const QString locked = files_ + QStringLiteral("/locked.pdf");
  testsupport::Encrypt(plain.toStdString(), locked.toStdString(), "user-pw", "owner-pw", true);
  QString prompt;
  bool errorShown = false;
  // First a wrong password (the dialog stays, with its error), then the right one.
  texavo::test::OnNextModal([&](QWidget* dialog) {
    prompt = dialog->findChild<QLabel*>("psd_txt")->text();
    texavo::test::SaveScreenshot(dialog, Shot("work-dialog-password"));
    auto* edit = dialog->findChild<QLineEdit*>("psd_edit");
    auto* ok = dialog->findChild<SButtonEx*>("btn_ok");
    QTest::keyClicks(edit, "wrong");
    QTest::mouseClick(ok, Qt::LeftButton);
    errorShown = dialog->findChild<QLabel*>("psd_error")->isVisible() && dialog->isVisible();
    texavo::test::SaveScreenshot(dialog, Shot("work-dialog-password-wrong"));
    edit->clear();
    QTest::keyClicks(edit, "user-pw");
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  QVERIFY(Drop(dlg_->ui()->texavo, {locked}));
  QVERIFY(WaitPageCounts());
  QVERIFY(prompt == QStringLiteral("该文档设置了密码，请输入密码") ||
          prompt.contains("password", Qt::CaseInsensitive));
  QVERIFY(errorShown);
  const FileItem* item = dlg_->Adapter()->Item(0);
  QCOMPARE(item->pageCount, 6);
  QCOMPARE(item->passWord, std::string("user-pw"));
  QCOMPARE(RowText(0, "txt_page"), QStringLiteral("1-6页"));
}

void MainWindowWorkTest::laterCommandLinesFollowTheMode() {
  const std::string a = Pdf("cmd a.pdf", 1).toStdString();
  const std::string b = Pdf("cmd b.pdf", 2).toStdString();
  const std::string line = "/type:102 /file:" + a + "|" + b + "\"";
  QTest::mouseClick(dlg_->ui()->texavo, Qt::LeftButton);
  dlg_->OnCopyData(line);  // mode 101 is active: ignored
  QCOMPARE(dlg_->DocType(), 101);
  QCOMPARE(dlg_->CurrentPage(), int(CMainDlg::kDragPage));
  QTest::mouseClick(dlg_->ui()->btn_return1, Qt::LeftButton);
  dlg_->OnCopyData("/type:107 /file:" + a);  // no such mode
  QCOMPARE(dlg_->DocType(), 100);
  dlg_->OnCopyData(line + '\0');
  QCOMPARE(dlg_->DocType(), 102);
  QCOMPARE(dlg_->Adapter()->getCount(), 2);
  QCOMPARE(dlg_->Adapter()->Item(1)->filePath, b);
  QVERIFY(WaitPageCounts());
  Reset();
  // A file manager's plain path waits for a mode; the mode picked next takes it.
  dlg_->OnCopyData(JoinCommandLine({a}));
  QCOMPARE(dlg_->CurrentPage(), int(CMainDlg::kMainPage));
  QTest::mouseClick(dlg_->ui()->pdf2ppt, Qt::LeftButton);
  QCOMPARE(dlg_->DocType(), 103);
  QCOMPARE(dlg_->CurrentPage(), int(CMainDlg::kConvertPage));
  QCOMPARE(dlg_->Adapter()->getCount(), 1);
  QCOMPARE(dlg_->Adapter()->Item(0)->filePath, a);
  QVERIFY(WaitPageCounts());
}

// Images to PDF: no page counts, one task for the whole list, every row
// shows its result, and the result is one PDF with a page per image.
void MainWindowWorkTest::imagesBecomeOnePdf() {
  const QString png = files_ + QStringLiteral("/scan a.png");
  const QString jpg = files_ + QStringLiteral("/scan b.jpg");
  testsupport::WritePng(png.toStdString(), testsupport::Pattern(40, 30, 3, 1), 72);
  testsupport::WriteJpeg(jpg.toStdString(), testsupport::Pattern(30, 40, 3, 2), 72);
  QVERIFY(Drop(dlg_->ui()->image2pdf, {png, jpg, Pdf("not an image.pdf", 1)}));
  QCOMPARE(dlg_->DocType(), 105);
  QCOMPARE(dlg_->Adapter()->getCount(), 3);
  QCOMPARE(CAsyncTask::Instance().count.load(), 0);  // nothing to count
  QCOMPARE(RowText(0, "txt_page"), QString());
  QCOMPARE(RowText(2, "txt_res"), QStringLiteral("不支持的格式"));
  QTest::mouseClick(dlg_->ui()->btn_convert, Qt::LeftButton);
  QCOMPARE(CAsyncTask::Instance().count.load(), 1);
  QCOMPARE(dlg_->Adapter()->getCount(), 2);
  QTRY_VERIFY_WITH_TIMEOUT(!dlg_->IsBusy(), kServerWaitMs);
  QCOMPARE(RowText(0, "txt_res"), QStringLiteral("转换成功"));
  QCOMPARE(RowText(1, "txt_res"), QStringLiteral("转换成功"));
  const std::string out = dlg_->Adapter()->Item(0)->outFilePath;
  QCOMPARE(dlg_->Adapter()->Item(1)->outFilePath, out);
  QProcess pages;
  pages.start(QStringLiteral("qpdf"),
              {QStringLiteral("--show-npages"), QString::fromStdString(out)});
  QVERIFY(pages.waitForFinished(30000));
  QCOMPARE(pages.readAllStandardOutput().trimmed(), QByteArray("2"));
}

// A final failure's details are the tooltip of the row's state, of every row
// in images to PDF; a later run that succeeds takes them away.
void MainWindowWorkTest::failedRowsTellWhy() {
  const QString png = files_ + QStringLiteral("/kept.png");
  const QString gone = files_ + QStringLiteral("/gone soon.png");
  testsupport::WritePng(png.toStdString(), testsupport::Pattern(20, 20, 3, 1), 72);
  testsupport::WritePng(gone.toStdString(), testsupport::Pattern(20, 20, 3, 2), 72);
  QVERIFY(Drop(dlg_->ui()->image2pdf, {png, gone}));
  QVERIFY(QFile::rename(gone, gone + ".moved"));
  QString told;
  AnswerNextBox(kIdOk, &told);
  QTest::mouseClick(dlg_->ui()->btn_convert, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!dlg_->IsBusy(), kServerWaitMs);
  QVERIFY2(told.startsWith(QStringLiteral("gone soon.png\n")), qPrintable(told));
  for (int row = 0; row < 2; ++row) {
    QCOMPARE(RowText(row, "txt_res"), QStringLiteral("转换失败"));
    QCOMPARE(RowTip(row), QStringLiteral("文件不存在：gone soon.png"));
  }
  // Resting the mouse on a row's state shows them.
  SToolTipFactory tips;
  QWidget* state = dlg_->ui()->mclv_convert->RowWindow(1)->findChild<QLabel*>("txt_res");
  QTest::mouseMove(state, state->rect().center());
  QTRY_VERIFY_WITH_TIMEOUT(tips.Tip()->isVisible(), 5000);
  QCOMPARE(tips.Tip()->Text(), QStringLiteral("文件不存在：gone soon.png"));
  QVERIFY(!texavo::test::SaveScreenshot(dlg_.get(), Shot("work-convertpage-failed"), tips.Tip())
               .isEmpty());
  QTest::mouseMove(dlg_.get(), QPoint(5, 5));

  QVERIFY(QFile::rename(gone + ".moved", gone));
  QTest::mouseClick(dlg_->ui()->btn_convert, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!dlg_->IsBusy(), kServerWaitMs);
  for (int row = 0; row < 2; ++row) {
    QCOMPARE(RowText(row, "txt_res"), QStringLiteral("转换成功"));
    QCOMPARE(RowTip(row), QString());
  }
}

// Another front end holds the turn for the server: the row says it waits (it
// can still be deleted), and converts once the turn is free.
void MainWindowWorkTest::waitingForAnotherConversionIsShown() {
  auto held = platform::ExclusiveLock::TryAcquire(kConversionTurnLock);
  QVERIFY(held);
  QVERIFY(Drop(dlg_->ui()->pdf2image, {Pdf("waits.pdf", 1)}));
  QVERIFY(WaitPageCounts());
  QTest::mouseClick(dlg_->ui()->btn_convert, Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(RowText(0, "txt_res"), QStringLiteral("等待其他转换"), kServerWaitMs);
  QCOMPARE(RowTip(0), QStringLiteral("正在等待其他转换完成"));
  QWidget* row = dlg_->ui()->mclv_convert->RowWindow(0);
  QVERIFY(!row->findChild<QWidget*>("progress")->isVisible());
  QVERIFY(row->findChild<QWidget*>("btn_delete")->isEnabled());
  QVERIFY(!texavo::test::SaveScreenshot(dlg_.get(), Shot("work-convertpage-waiting")).isEmpty());
  QVERIFY(dlg_->IsBusy());

  held.reset();
  QTRY_VERIFY_WITH_TIMEOUT(!dlg_->IsBusy(), kServerWaitMs);
  QCOMPARE(RowText(0, "txt_res"), QStringLiteral("转换成功"));
  QCOMPARE(RowTip(0), QString());
}

void MainWindowWorkTest::deletingAQueuedRowCancelsOnlyIt() {
  QStringList pdfs;
  for (int i = 0; i < 3; ++i) pdfs << Pdf(QStringLiteral("queue %1.pdf").arg(i), 30);
  QVERIFY(Drop(dlg_->ui()->pdf2image, pdfs));
  QVERIFY(WaitPageCounts());
  QTest::mouseClick(dlg_->ui()->btn_convert, Qt::LeftButton);
  // The last row waits behind the first: delete it while it is queued.
  QWidget* lastRow = dlg_->ui()->mclv_convert->RowWindow(2);
  auto* remove = lastRow->findChild<SButtonEx*>("btn_delete");
  QVERIFY(remove->isEnabled());
  QTest::mouseClick(remove, Qt::LeftButton);
  QCOMPARE(dlg_->Adapter()->getCount(), 2);
  QTRY_VERIFY_WITH_TIMEOUT(!dlg_->IsBusy(), kServerWaitMs);
  QCOMPARE(RowText(0, "txt_res"), QStringLiteral("转换成功"));
  QCOMPARE(RowText(1, "txt_res"), QStringLiteral("转换成功"));
  // Nothing was made for the deleted row.
  const QStringList made = QDir(files_).entryList({"queue 2*"}, QDir::Dirs | QDir::Files);
  QCOMPARE(made, QStringList{"queue 2.pdf"});
}

// A row deleted while its page count waits, and its file added again at
// once: the cancelled task's end is not the new row's, which reads its own
// count once that task has left the engine.
void MainWindowWorkTest::aFileAddedAgainReadsItsPageCount() {
  const QString again = Pdf("count again.pdf", 2);
  QVERIFY(Drop(dlg_->ui()->texavo, {Pdf("count first.pdf", 3), again}));
  dlg_->Adapter()->DeleteRow(1);
  QVERIFY(Drop(dlg_->ui()->mclv_convert->viewport(), {again}));
  QCOMPARE(dlg_->Adapter()->getCount(), 2);
  QVERIFY(!dlg_->ui()->btn_convert->isEnabled());
  QVERIFY(WaitPageCounts());
  QCOMPARE(RowText(1, "txt_page"), QStringLiteral("1-2页"));
  QTRY_VERIFY(dlg_->ui()->btn_convert->isEnabled());
}

void MainWindowWorkTest::closingWhileConvertingAsksFirst() {
  QVERIFY(Drop(dlg_->ui()->pdf2image, {Pdf("long.pdf", 60)}));
  QVERIFY(WaitPageCounts());
  QTest::mouseClick(dlg_->ui()->btn_convert, Qt::LeftButton);
  QString asked;
  AnswerNextBox(kIdCancel, &asked);
  dlg_->close();
  QVERIFY(asked == QStringLiteral("当前有转换任务进行中，关闭程序将会终止转换任务，请确认") ||
          asked.startsWith(QStringLiteral("Conversions are running")));
  QVERIFY(dlg_->isVisible());
  AnswerNextBox(kIdOk);
  dlg_->close();
  QVERIFY(!dlg_->isVisible());
  // The engine is told to end every task; the shut-down's wait ends.
  QTRY_VERIFY_WITH_TIMEOUT(CAsyncTask::Instance().count == 0, kServerWaitMs);
}

QTEST_MAIN(MainWindowWorkTest)
#include "MainWindowWorkTest.moc"
