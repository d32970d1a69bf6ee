// The main window's update check and the update dialog against a real HTTPS
// server on loopback, which the private settings name together with its
// throw-away CA: the check's outcomes, the dialog's pages, a failed and a
// retried download, closing during a download, and the hand-over to the
// installer. The test program carries the version 1.0.0.18. Screenshots of the
// dialog's pages go to the build tree's "screenshots" folder.
#include <QApplication>
#include <QLabel>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "GuiTestSupport.h"
#include "HttpsTestServer.h"
#include "MainDlg.h"
#include "ProgramResources.h"
#include "UpdateDlg.h"
#include "app/Application.h"
#include "config/AppConfig.h"
#include "tasks/AsyncTask.h"
#include "ui_XML_UPDATE.h"
#include "uicontrol/SButtonEx.h"
#include "uicontrol/SProgress.h"
#include "uicontrol/UiResources.h"
#include "update/Installer.h"
#include "utility/Encode.h"

using namespace texavo;
namespace fs = std::filesystem;

namespace {

QString Shot(const QString& name) { return name + qEnvironmentVariable("TEXAVO_SHOT_SUFFIX"); }

void Write(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text of the next message box, answered with its first (or second) button.
std::shared_ptr<QString> AnswerNextBox(bool first) {
  auto text = std::make_shared<QString>();
  texavo::test::OnNextModal([text, first](QWidget* box) {
    *text = box->findChild<QLabel*>("msgtext")->text();
    QTest::mouseClick(box->findChild<SButtonEx*>(first ? "button1st" : "button2nd"),
                      Qt::LeftButton);
  });
  return text;
}

}  // namespace

class UpdateWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();

  void automaticCheckAtStartOffersTheUpdate();
  void manualCheckTellsEveryOutcome();
  void failedDownloadIsRetried();
  void closingDuringADownloadAsksAndCancels();
  void installHandsOverToTheVerifiedInstaller();

 private:
  void UseServer(const std::string& base);
  void Offer(const std::string& version, const std::string& md5);
  // The update dialog a manual check opens for the offer.
  CUpdateDlg* OpenDialog();

  std::unique_ptr<QTemporaryDir> folder_;
  fs::path site_;
  std::unique_ptr<texavo::testing::HttpsTestServer> server_;
  std::string installer_;
  std::string md5_;
  std::unique_ptr<Application> application_;
  std::unique_ptr<CMainDlg> window_;
};

void UpdateWindowTest::initTestCase() {
  texavo::test::UsePrivateEnvironment();
  RegisterSystemResources();
  LoadProgramResources(qApp);
  folder_ = std::make_unique<QTemporaryDir>();
  const fs::path root = folder_->path().toStdString();
  site_ = root / "site";
  fs::create_directories(site_);
  QVERIFY(texavo::testing::MakeTestCertificate(root, "loopback", "IP:127.0.0.1"));
  server_ = std::make_unique<texavo::testing::HttpsTestServer>(root, "loopback", site_);
  QVERIFY(server_->Running());
  // What the installer does here: leave a mark that it ran.
  installer_ = "#!/bin/sh\necho ran > \"$HOME/installer-ran\"\n";
  Write(site_ / "VarnixSetup.exe", installer_);
  md5_ = QC_ENCODE::encode_file_md5(site_ / "VarnixSetup.exe");
  UseServer(server_->Url(""));
  // For the automatic check of the first window.
  Offer("1.0.0.19", md5_);
}

void UpdateWindowTest::init() {
  application_ = std::make_unique<Application>(nullptr);
  window_ = std::make_unique<CMainDlg>();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  QVERIFY(window_->OnInitDialog(*application_));
  // Its automatic check (the day's first, or one that finds the day's done).
  QTRY_VERIFY(!window_->IsCheckingForUpdates());
}

void UpdateWindowTest::cleanup() {
  window_.reset();
  application_.reset();
  fs::remove(InstallerPath());
  fs::remove(site_ / "slow");
}

void UpdateWindowTest::cleanupTestCase() { server_.reset(); }

void UpdateWindowTest::UseServer(const std::string& base) {
  Write(
      AppConfig::Instance().SettingsFile(),
      "[Update]\nServer=" + base + "\nCAFile=" + folder_->path().toStdString() + "/loopback.pem\n");
}

void UpdateWindowTest::Offer(const std::string& version, const std::string& md5) {
  Write(site_ / "newversion.htm",
        "{\"version\":\"" + version + "\",\"md5\":\"" + md5 + "\",\"information\":\"test\"}");
}

CUpdateDlg* UpdateWindowTest::OpenDialog() {
  window_->StartUpdateCheck(true);
  [&] { QTRY_VERIFY(window_->UpdateDialog() != nullptr); }();
  return window_->UpdateDialog();
}

// Runs first: the first window makes the day's automatic check; the later
// ones make none.
void UpdateWindowTest::automaticCheckAtStartOffersTheUpdate() {
  QTRY_VERIFY(window_->UpdateDialog() != nullptr);
  CUpdateDlg* dialog = window_->UpdateDialog();
  QVERIFY(QTest::qWaitForWindowExposed(dialog));
  QVERIFY(dialog->ui()->update_div->isVisible());
  QVERIFY(!dialog->ui()->updateing_div->isVisible());
  QCOMPARE(dialog->Offer().version, std::string("1.0.0.19"));
  QVERIFY(!texavo::test::SaveScreenshot(dialog, Shot("update-offer")).isEmpty());
  // Nothing started: closing asks nothing.
  QTest::mouseClick(dialog->ui()->btn_cancel, Qt::LeftButton);
  QTRY_VERIFY(window_->UpdateDialog() == nullptr);
}

void UpdateWindowTest::manualCheckTellsEveryOutcome() {
  Offer("1.0.0.18", md5_);
  auto text = AnswerNextBox(true);
  window_->StartUpdateCheck(true);
  QTRY_VERIFY(!text->isEmpty());
  QCOMPARE(*text, QStringLiteral("当前已经是最新版本，无需再更新"));

  // A second check while one runs is refused.
  Write(site_ / "newversion.htm",
        "{\"version\":\"1.0.0.18\"}" + std::string(30 * 1024, ' '));  // 1.5 s dribbled
  Write(site_ / "slow", "");
  window_->StartUpdateCheck(true);
  text = AnswerNextBox(true);
  window_->StartUpdateCheck(true);
  QTRY_VERIFY(!text->isEmpty());
  QCOMPARE(*text, QStringLiteral("已在执行检查更新任务，请稍后再试"));
  text = AnswerNextBox(true);  // the first check's outcome
  QTRY_VERIFY_WITH_TIMEOUT(!text->isEmpty(), 15000);
  fs::remove(site_ / "slow");

  UseServer("https://127.0.0.1:9");
  text = AnswerNextBox(true);
  window_->StartUpdateCheck(true);
  QTRY_VERIFY(!text->isEmpty());
  QCOMPARE(*text, QStringLiteral("网络异常，请稍后重试"));
  UseServer(server_->Url(""));
  QVERIFY(window_->UpdateDialog() == nullptr);
}

// The server's file differs from the announced digest: the verification
// failure, a red bar, retry beside cancel; once the server has the right file
// the retry succeeds. Closing after a started download asks first.
void UpdateWindowTest::failedDownloadIsRetried() {
  Write(site_ / "VarnixSetup.exe", "#!/bin/sh\necho not the announced file\n");
  Offer("1.0.0.19", md5_);
  CUpdateDlg* dialog = OpenDialog();
  QVERIFY(dialog != nullptr);
  Ui::XML_UPDATE* ui = dialog->ui();
  QTest::mouseClick(ui->btn_update, Qt::LeftButton);
  QVERIFY(ui->updateing_div->isVisible() && !ui->update_div->isVisible());
  QTRY_VERIFY_WITH_TIMEOUT(ui->btn_retry->isVisible(), 20000);
  QCOMPARE(ui->down_text->text(), QStringLiteral("文件校验失败，请重新加载"));
  QVERIFY(!ui->btn_install->isVisible());
  QVERIFY(ui->btn_cancel1->isVisible());
  QVERIFY(ui->btn_cancel1->x() > ui->btn_retry->geometry().right());
  QCOMPARE(ui->download_pro->posSkin(), QStringLiteral("skin_update_progress_red"));
  QVERIFY(!fs::exists(InstallerPath()));
  QVERIFY(!texavo::test::SaveScreenshot(dialog, Shot("update-failed")).isEmpty());

  Write(site_ / "VarnixSetup.exe", installer_);
  QTest::mouseClick(ui->btn_retry, Qt::LeftButton);
  QCOMPARE(ui->download_pro->posSkin(), QStringLiteral("skin_update_progress_orange"));
  QTRY_VERIFY_WITH_TIMEOUT(ui->btn_install->isVisible(), 20000);
  QVERIFY(!ui->btn_retry->isVisible() && !ui->btn_cancel1->isVisible());
  QCOMPARE(ui->download_pro->value(), 100);
  QCOMPARE(Read(InstallerPath()), installer_);
  QVERIFY(!texavo::test::SaveScreenshot(dialog, Shot("update-downloaded")).isEmpty());

  // The download started: closing asks; refusing keeps the dialog.
  auto text = AnswerNextBox(false);
  QTest::mouseClick(ui->btn_close, Qt::LeftButton);
  QTRY_VERIFY(!text->isEmpty());
  QVERIFY(window_->UpdateDialog() != nullptr);
  text = AnswerNextBox(true);
  QTest::mouseClick(ui->btn_close, Qt::LeftButton);
  QTRY_VERIFY(window_->UpdateDialog() == nullptr);
  QVERIFY(window_->isVisible());
}

void UpdateWindowTest::closingDuringADownloadAsksAndCancels() {
  Write(site_ / "VarnixSetup.exe", installer_ + std::string(100 * 1024, '#'));  // 5 s dribbled
  Write(site_ / "slow", "");
  Offer("1.0.0.19", QC_ENCODE::encode_file_md5(site_ / "VarnixSetup.exe"));
  CUpdateDlg* dialog = OpenDialog();
  QVERIFY(dialog != nullptr);
  QTest::mouseClick(dialog->ui()->btn_update, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(dialog->ui()->download_pro->value() >= 10, 15000);
  QVERIFY(!texavo::test::SaveScreenshot(dialog, Shot("update-downloading")).isEmpty());
  auto text = AnswerNextBox(true);
  QTest::mouseClick(dialog->ui()->btn_cancel1, Qt::LeftButton);
  QTRY_VERIFY(window_->UpdateDialog() == nullptr);
  QCOMPARE(*text, QStringLiteral("确定要退出 “LumraTexavo” 升级程序？"));
  QTRY_VERIFY_WITH_TIMEOUT(!fs::exists(InstallerPath()), 5000);
  Write(site_ / "VarnixSetup.exe", installer_);
}

// The installer starts only as the verified file; while conversions run the
// user is asked, and refusing keeps the program open.
void UpdateWindowTest::installHandsOverToTheVerifiedInstaller() {
  const fs::path mark = fs::path(qEnvironmentVariable("HOME").toStdString()) / "installer-ran";
  Offer("1.0.0.19", md5_);
  CUpdateDlg* dialog = OpenDialog();
  QVERIFY(dialog != nullptr);
  QTest::mouseClick(dialog->ui()->btn_update, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(dialog->ui()->btn_install->isVisible(), 20000);

  // A conversion runs (the engine counts it) and the user refuses.
  CAsyncTask::Instance().count += 1;
  auto text = AnswerNextBox(false);
  QTest::mouseClick(dialog->ui()->btn_install, Qt::LeftButton);
  QTRY_VERIFY(!text->isEmpty());
  CAsyncTask::Instance().count -= 1;
  QCOMPARE(*text, QStringLiteral("当前有转换任务进行中，继续安装将会终止任务并退出程序"));
  QTRY_VERIFY(window_->UpdateDialog() == nullptr);
  QVERIFY(window_->isVisible());
  QVERIFY(!fs::exists(mark));

  // The file is found by its digest without a new transfer; a file changed
  // after its download is not started.
  dialog = OpenDialog();
  QTest::mouseClick(dialog->ui()->btn_update, Qt::LeftButton);
  QTRY_VERIFY(dialog->ui()->btn_install->isVisible());
  Write(InstallerPath(), "#!/bin/sh\necho ran > \"$HOME/installer-ran\"\necho more\n");
  text = AnswerNextBox(true);
  QTest::mouseClick(dialog->ui()->btn_install, Qt::LeftButton);
  QTRY_VERIFY(!text->isEmpty());
  QCOMPARE(*text, QStringLiteral("文件校验失败，请重新加载"));
  QVERIFY(window_->isVisible());
  QVERIFY(!fs::exists(mark));

  dialog = OpenDialog();
  QTest::mouseClick(dialog->ui()->btn_update, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(dialog->ui()->btn_install->isVisible(), 20000);
  QTest::mouseClick(dialog->ui()->btn_install, Qt::LeftButton);
  QTRY_VERIFY(!window_->isVisible());
  QTRY_VERIFY_WITH_TIMEOUT(fs::exists(mark), 10000);
}

QTEST_MAIN(UpdateWindowTest)
#include "UpdateWindowTest.moc"
