#pragma once
// The update dialog on the layout "XML_UPDATE": offers a newer version,
// downloads its installer on a worker thread with progress, then offers to
// install it or, after a failure, to try again. It is modeless; the main
// window passes it the download's reports.
#include <cstdint>
#include <functional>
#include <memory>

#include "uicontrol/SHostWnd.h"
#include "update/UpdateInfo.h"

namespace Ui {
class XML_UPDATE;
}

namespace texavo {

class CUpdateThread;

class CUpdateDlg : public SHostWnd {
  Q_OBJECT

 public:
  // Makes a download thread that outlives the dialog: a thread may still be
  // reporting to the main window while the dialog closes.
  using ThreadMaker = std::function<CUpdateThread*()>;

  CUpdateDlg(const UpdateInfo& offer, ThreadMaker newThread, QWidget* owner);
  ~CUpdateDlg() override;

  // The upgrade and retry buttons: the download page, and a new download.
  void StartDownload();
  // WM_UPDATE_PROGRESS of thread (its address); reports of an earlier
  // download are ignored.
  void SetProgress(int percent, intptr_t thread);
  // WM_DOWNLOAD_RESULT: the install button, or the failure and a retry.
  void OnDownloadResult(bool success, int reason);

  const UpdateInfo& Offer() const { return offer_; }
  bool DownloadStarted() const { return downloadStarted_; }
  Ui::XML_UPDATE* ui() const { return ui_.get(); }

 signals:
  // The install button; connected queued, as the dialog closes right after.
  void installRequested(const texavo::UpdateInfo& offer);
  // The dialog closed; it is deleted afterwards.
  void closed();

 protected:
  // Once a download started, closing asks first and then cancels it.
  void closeEvent(QCloseEvent* event) override;

 private:
  // btn_cancel1 at the buttons' place, or to the right of btn_retry.
  void PlaceCancelButton(bool besideRetry);

  std::unique_ptr<Ui::XML_UPDATE> ui_;
  UpdateInfo offer_;
  ThreadMaker newThread_;
  CUpdateThread* thread_ = nullptr;  // the last download, owned by newThread_'s maker
  bool downloadStarted_ = false;
};

}  // namespace texavo
