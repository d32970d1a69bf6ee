#pragma once
// The update check and the installer download, each on a worker thread of its
// own. Results go to the main window (AppConfig::mainWindow) as
// WM_UPDATE_CHECK, WM_UPDATE_PROGRESS and WM_DOWNLOAD_RESULT.
#include <atomic>
#include <mutex>
#include <string>

#include "package/BaseThread.h"
#include "update/HttpRequest.h"
#include "update/UpdateInfo.h"

namespace texavo {

// Failure reasons of WM_DOWNLOAD_RESULT.
enum DownloadFailure { kDownloadNetwork = 0, kDownloadVerification = 1 };

class CUpdateThread : public BaseThread {
 public:
  CUpdateThread() = default;
  // Cancels a running transfer and waits for the body.
  ~CUpdateThread() override;
  CUpdateThread(const CUpdateThread&) = delete;
  CUpdateThread& operator=(const CUpdateThread&) = delete;

  // Set before Start().
  bool manual = false;        // every outcome is reported, failures included
  bool downloadMode = false;  // false: check for an offer; true: download info's installer
  bool automatic = false;     // the once-a-day rule and the ignored version apply
  UpdateInfo info;            // the offer to download
  // The running program's version; empty takes the executable's own.
  std::string ownVersion;

  // Safe from any thread: the running transfer aborts, the pause before the
  // next attempt ends, the partial installer is removed and nothing is
  // reported.
  void Cancel();
  bool Cancelled() const { return cancelled_; }

 protected:
  void Run() override;

 private:
  void Check();
  void Download();
  // One transfer of the installer into target.
  bool DownloadOnce(const std::string& target);
  // A request whose transfer Cancel() can reach.
  void Publish(CHttpRequest* request);

  std::atomic<bool> cancelled_{false};
  std::mutex requestMutex_;
  CHttpRequest* activeRequest_ = nullptr;  // under requestMutex_
};

}  // namespace texavo
