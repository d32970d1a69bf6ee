/*
 * Runs one update job on a background thread: either checking the server for a newer version or
 * downloading and verifying the installer, as downloadMode chooses. Each path publishes its live
 * CHttpRequest under requestMutex_, so Cancel on another thread can abort the transfer. Results
 * reach the main window as messages through Send. The destructor cancels and then joins, so the
 * job never outlives the object.
 */
#include "update/UpdateThread.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "config/AppConfig.h"
#include "config/Log.h"
#include "update/Installer.h"
#include "update/UpdateProCallBack.h"
#include "update/UpdateSettings.h"
#include "utility/CheckPath.h"

namespace texavo {

namespace {

constexpr int kAttempts = 3;
constexpr long kConnectTimeoutSeconds = 30;

// Small pseudo-random numbers: the cache buster of the addresses and the pause
// that spreads the clients' retries.
int RandomBelow(int limit) {
  // Seeded once per thread.
  thread_local std::minstd_rand generator(std::random_device{}());
  // Returns 0 to limit - 1, so limit must be positive; RandomBelow(3) gives 0, 1 or 2.
  return std::uniform_int_distribution<int>(0, limit - 1)(generator);
}

intptr_t Send(unsigned message, uintptr_t wParam, intptr_t lParam) {
  MainWindowLink* window = AppConfig::Instance().mainWindow;
  // With no main window the message is logged and Send returns 0.
  if (window == nullptr) {
    TEXAVO_LOG(kLogError, "ui", "CUpdateThread", "no main window for message %u", message);
    return 0;
  }
  return window->Send(message, wParam, lParam);
}

}  // namespace

CUpdateThread::~CUpdateThread() {
  // Cancelling first aborts a running transfer, so the join does not wait for it to end on its
  // own.
  Cancel();
  Join();
}

void CUpdateThread::Cancel() {
  cancelled_ = true;
  {
    std::lock_guard<std::mutex> lock(requestMutex_);
    // Publish(nullptr) runs before each request is destroyed, so the pointer seen here is either
    // live or null.
    if (activeRequest_ != nullptr) activeRequest_->Cancel();
  }
  Stop();
}

void CUpdateThread::Publish(CHttpRequest* request) {
  std::lock_guard<std::mutex> lock(requestMutex_);
  activeRequest_ = request;
  // A cancel that came before the request existed still stops it.
  if (request != nullptr && cancelled_) request->Cancel();
}

void CUpdateThread::Run() {
  if (downloadMode)
    Download();
  else
    Check();
}

void CUpdateThread::Check() {
  // The slot is taken before the request, so a failed automatic check still counts for today.
  if (!TakeUpdateCheckSlot(automatic, TodayText())) return;
  CHttpRequest request(UpdateCaFile());
  Publish(&request);
  const bool ok = request.GetIntoMemory(UpdateInfoUrl(RandomBelow(9)));
  // Unpublished before the request leaves scope.
  Publish(nullptr);
  if (cancelled_) return;
  if (!ok) {
    TEXAVO_LOG(kLogError, "ui", "CUpdateThread::Check", "Get Update Info fail %s",
               request.ErrorText().c_str());
    // Only a manual check tells the window that the check failed.
    if (manual) Send(WM_UPDATE_CHECK, 0, 0);
    return;
  }
  TEXAVO_LOG(kLogInfo, "ui", "CUpdateThread::Check", "Get Update Info success");
  if (request.Response().empty()) return;
  UpdateInfo offer = ParseUpdateInfo(request.Response());
  // Marks the offer as automatic so that CanUpdate honours the ignored version.
  offer.automatic = automatic ? 1 : 0;
  const bool canUpdate = CanUpdate(
      offer, ownVersion.empty() ? AppConfig::Instance().ApplicationVersion() : ownVersion);
  if (manual || canUpdate)
    Send(WM_UPDATE_CHECK, canUpdate ? 1 : 0, reinterpret_cast<intptr_t>(&offer));
}

void CUpdateThread::Download() {
  TEXAVO_LOG(kLogInfo, "ui", "CUpdateThread::Download", "download update Begin");
  // Without md5 the download could never be verified.
  if (info.md5.empty() || info.version.empty()) {
    TEXAVO_LOG(kLogError, "ui", "CUpdateThread::Download", "download update version =%s,md5 = %s",
               info.version.c_str(), info.md5.c_str());
    return;
  }
  const std::string target = InstallerPath();
  // An installer already on disk that passes verification is reused without downloading.
  if (QC_CHECKPATH::QC_FileExist(target)) {
    TEXAVO_LOG(kLogInfo, "ui", "CUpdateThread::Download", "download update has file updatePath =%s",
               target.c_str());
    if (VerifyAndMakeRunnable(target, info)) {
      TEXAVO_LOG(kLogInfo, "ui", "CUpdateThread::Download",
                 "download has file downloaded filepath=%s", target.c_str());
      Send(WM_DOWNLOAD_RESULT, 1, 0);
      return;
    }
  }
  bool transferred = false;
  for (int attempt = 0; attempt < kAttempts && !transferred; ++attempt) {
    TEXAVO_LOG(kLogInfo, "ui", "CUpdateThread::Download", "start download time = %d,path =%s",
               attempt, target.c_str());
    // Waits 0 to 2 seconds before every attempt, including the first.
    WaitStopped(std::chrono::seconds(RandomBelow(3)));
    transferred = !cancelled_ && DownloadOnce(target);
    if (cancelled_) {
      // A cancel deletes whatever was written to the target.
      QC_CHECKPATH::QC_DeleteFile(target);
      return;
    }
  }
  if (!transferred) {
    TEXAVO_LOG(kLogError, "ui", "CUpdateThread::Download",
               "download update file error updatePath=%s", target.c_str());
    Send(WM_DOWNLOAD_RESULT, 0, kDownloadNetwork);
    return;
  }
  // Guards against a transfer that reported success but left no file.
  if (!QC_CHECKPATH::QC_FileExist(target)) {
    TEXAVO_LOG(kLogError, "ui", "CUpdateThread::Download",
               "download update end ,file not find path=%s", target.c_str());
    Send(WM_DOWNLOAD_RESULT, 0, kDownloadVerification);
    return;
  }
  TEXAVO_LOG(kLogInfo, "ui", "CUpdateThread::Download",
             "download update file successe updatePath =%s", target.c_str());
  if (!VerifyAndMakeRunnable(target, info)) {
    // A file that is not the announced one is never left where it could be run.
    QC_CHECKPATH::QC_DeleteFile(target);
    Send(WM_DOWNLOAD_RESULT, 0, kDownloadVerification);
    return;
  }
  TEXAVO_LOG(kLogInfo, "ui", "CUpdateThread::Download",
             "download update file successe updatePath =%s,md5=%s", target.c_str(),
             info.md5.c_str());
  Send(WM_DOWNLOAD_RESULT, 1, 0);
}

bool CUpdateThread::DownloadOnce(const std::string& target) {
  CHttpRequest request(UpdateCaFile());
  CUpdateProCallBack progress;
  request.SetConnectTimeout(kConnectTimeoutSeconds);
  // Passing this as the parameter puts the thread's address in each progress message.
  request.SetCallback(&progress, this);
  Publish(&request);
  const bool ok = request.DownloadToFile(InstallerUrl(RandomBelow(9)), target);
  if (!ok)
    TEXAVO_LOG(kLogError, "ui", "CUpdateThread::DownloadOnce", "download fail %s",
               request.ErrorText().c_str());
  // Unpublished before the request and its progress callback are destroyed.
  Publish(nullptr);
  return ok;
}

}  // namespace texavo
