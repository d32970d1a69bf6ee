/*
 * Drives the update window through offer, download and result. StartDownload makes a fresh thread
 * with newThread_ and switches to the download panel. SetProgress and OnDownloadResult then take
 * that thread's reports, and the result swaps the buttons between install and retry.
 * downloadStarted_ decides whether closing asks for confirmation and cancels the thread.
 */
#include "UpdateDlg.h"

#include <QCloseEvent>

#include "config/Log.h"
#include "ui_XML_UPDATE.h"
#include "uicontrol/MessageBoxEx.h"
#include "uicontrol/SButtonEx.h"
#include "uicontrol/SProgress.h"
#include "update/UpdateThread.h"

namespace texavo {
namespace {

constexpr int kButtonGap = 10;

QString Tr(const char* text) { return QCoreApplication::translate("CUpdateDlg", text); }

QString FailureText(int reason) {
  switch (reason) {
    case kDownloadNetwork:
      return Tr("网络连接失败，请重新加载");
    case kDownloadVerification:
      return Tr("文件校验失败，请重新加载");
    default:
      return Tr("下载失败，请稍后重试");
  }
}

}  // namespace

CUpdateDlg::CUpdateDlg(const UpdateInfo& offer, ThreadMaker newThread, QWidget* owner)
    : SHostWnd(owner),
      ui_(std::make_unique<Ui::XML_UPDATE>()),
      offer_(offer),
      newThread_(std::move(newThread)) {
  ui_->setupUi(this);
  ApplyLayout();
  // An accepted close deletes the dialog.
  setAttribute(Qt::WA_DeleteOnClose);
  connect(ui_->btn_update, &QAbstractButton::clicked, this, &CUpdateDlg::StartDownload);
  connect(ui_->btn_retry, &QAbstractButton::clicked, this, [this] {
    TEXAVO_LOG(kLogInfo, "ui", "CUpdateDlg::OnBtnRetry", "update download fail Click Retry");
    StartDownload();
  });
  connect(ui_->btn_install, &QAbstractButton::clicked, this, [this] {
    emit installRequested(offer_);
    // The flag is cleared before close(), so closeEvent neither asks for confirmation nor cancels
    // the finished download.
    downloadStarted_ = false;
    close();
  });
  for (SButtonEx* button : {ui_->btn_close, ui_->btn_cancel, ui_->btn_cancel1})
    connect(button, &QAbstractButton::clicked, this, &QWidget::close);
}

CUpdateDlg::~CUpdateDlg() = default;

void CUpdateDlg::StartDownload() {
  downloadStarted_ = true;
  ui_->update_div->hide();
  ui_->updateing_div->show();
  ui_->download_pro->setPosSkin(QStringLiteral("skin_update_progress_orange"));
  ui_->download_pro->setValue(0);
  ui_->btn_install->hide();
  ui_->btn_cancel1->show();
  ui_->btn_retry->hide();
  PlaceCancelButton(false);
  ui_->down_text->setText(Tr("正在下载新版本..."));
  // Each start, a retry included, replaces thread_ with a newly made thread.
  thread_ = newThread_();
  thread_->downloadMode = true;
  thread_->info = offer_;
  thread_->Start();
}

void CUpdateDlg::SetProgress(int percent, intptr_t thread) {
  // Reports from any thread other than the current thread_, such as one replaced by a retry, are
  // ignored.
  if (thread == reinterpret_cast<intptr_t>(thread_)) ui_->download_pro->setValue(percent);
}

void CUpdateDlg::OnDownloadResult(bool success, int reason) {
  if (success) {
    ui_->btn_install->show();
    ui_->btn_cancel1->hide();
    ui_->btn_retry->hide();
    ui_->download_pro->setValue(100);
    ui_->down_text->setText(Tr("下载成功，请点击 “立即安装”"));
    TEXAVO_LOG(kLogInfo, "ui", "CUpdateDlg::OnDownloadResult", "update download success");
    return;
  }
  const QString text = FailureText(reason);
  ui_->down_text->setText(text);
  ui_->btn_install->hide();
  ui_->btn_cancel1->show();
  ui_->btn_retry->show();
  PlaceCancelButton(true);
  // The failure turns the bar red; StartDownload sets it back to orange on a retry.
  ui_->download_pro->setPosSkin(QStringLiteral("skin_update_progress_red"));
  TEXAVO_LOG(kLogError, "ui", "CUpdateDlg::OnDownloadResult", "update download fail %s",
             text.toUtf8().constData());
}

void CUpdateDlg::PlaceCancelButton(bool besideRetry) {
  const QRect retry = ui_->btn_retry->geometry();
  // Beside retry, the button goes 1 + 10 px past retry's right edge: a retry spanning x 100..179
  // puts cancel at 190. Otherwise it takes retry's place.
  ui_->btn_cancel1->move(besideRetry ? retry.right() + 1 + kButtonGap : retry.left(), retry.top());
}

void CUpdateDlg::closeEvent(QCloseEvent* event) {
  if (downloadStarted_ &&
      ShowMessageBoxEx(this, QStringLiteral("确定要退出 “LumraTexavo” 升级程序？"),
                       QStringLiteral("提示"), kMbOkCancel, GetScale()) != kIdOk) {
    event->ignore();
    return;
  }
  // Only a download that has started is cancelled, and only after the confirmation above was
  // accepted.
  if (thread_ != nullptr && downloadStarted_) thread_->Cancel();
  // closed is emitted before the event is accepted, while the dialog still exists.
  emit closed();
  event->accept();
}

}  // namespace texavo
