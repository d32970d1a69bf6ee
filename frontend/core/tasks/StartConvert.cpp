// The conversion procedure: one job on the server, from the memory check to the
// final state.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "config/Log.h"
#include "config/MainWindowLink.h"
#include "protocol/Base64.h"
#include "protocol/Contract.h"
#include "protocol/Messages.h"
#include "protocol/SoapFunc.h"
#include "tasks/AsyncTask.h"
#include "tasks/OutputNaming.h"
#include "usage/Usage.h"
#include "utility/Helpers.h"

namespace texavo {
namespace {

namespace fs = std::filesystem;

constexpr char kFunction[] = "CAsyncTask::StartConvert";
constexpr int kSubmitAttempts = 3;

bool PathExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The numbered copy of the source lives exactly as long as the pass that made
// it, whatever ends the pass.
class CopyGuard {
 public:
  ~CopyGuard() { Reset(); }
  void Reset(const std::string& path = {}) {
    if (!path_.empty()) {
      std::error_code ec;
      fs::remove(path_, ec);
    }
    path_ = path;
  }

 private:
  std::string path_;
};

std::string SizeText(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", ec ? 0.0 : static_cast<double>(size) / 1024.0);
  return text;
}

std::string JoinPaths(const std::vector<std::string>& paths) {
  std::string joined;
  for (const std::string& path : paths) {
    if (!joined.empty()) joined += '|';
    joined += path;
  }
  return joined;
}

protocol::ConversionRequest BuildRequest(const FileItem& item, const OutputName& out) {
  protocol::ConversionRequest request;
  request.filePath = out.copyPath.empty() ? item.filePath : out.copyPath;
  request.passWord = item.passWord;
  request.convertRange = item.convertRange;
  request.outPath = out.folder;
  request.docType = ConversionCode(item.docType, item.formatId);
  if (request.docType == protocol::kDocImages) {
    request.imageConversionType = ImageConversionTypeOf(item.docType, item.formatId);
    request.imageType = ImageTypeOf(item.formatId);
  }
  request.filepaths = JoinPaths(item.filePaths);
  request.bConvertToPDF = item.docType == kModeImagesToPdf;
  return request;
}

void Finish(Task* task, int state) {
  task->state = state;
  NotifyMainWindow(WM_TASK_DONE, task);
}

// False (and the task ended TaskFileMissing) when a source is missing.
bool CheckSources(Task* task) {
  const FileItem& item = task->item;
  std::string missing;
  if (item.docType == kModeImagesToPdf) {
    for (const std::string& path : item.filePaths) {
      if (!PathExists(path)) {
        missing = path;
        task->missingName = FileNameOfPath(path);
        break;
      }
    }
  } else if (!PathExists(item.filePath)) {
    missing = item.filePath;
    task->missingName = item.fileName;
  }
  if (missing.empty()) return true;
  TEXAVO_LOG(kLogError, "ui", kFunction, "file not exist path:%s", missing.c_str());
  Finish(task, TaskFileMissing);
  return false;
}

// What one status answer means for the job.
enum class Verdict {
  kJobFailed,          // ended with an error of its own: the server is restarted
  kCancelledByServer,  // ended with code 1
  kFailed,             // images to PDF failed, or the server lost the job
  kNeedPassword,       // extraction stopped by copy protection
  kSucceeded,
  kRunning,      // progress to report
  kUnfinished,   // ended below the success threshold
  kKeepPolling,  // accepted, not yet started
};

Verdict Decide(int mode, const protocol::StatusResponse& status) {
  const int e = status.errorCode;
  const int j = status.jobStatus;
  const int p = status.Progress;
  if (e > 1 && e != 10 && e != 301 && j == 2) return Verdict::kJobFailed;
  if (e == 1 && j == 2) return Verdict::kCancelledByServer;
  if ((e == 3 && j == 2) || (e == 0 && j == -1)) return Verdict::kFailed;
  if (mode == kModeExtractImages && j == 2 && p == 0) return Verdict::kNeedPassword;
  if (j == 2 && (p >= 100 || (mode == kModeExtractImages && p >= 75))) return Verdict::kSucceeded;
  if (j == 2) return Verdict::kUnfinished;
  if (j == 1) return Verdict::kRunning;
  return Verdict::kKeepPolling;
}

// Sends the job, restarting the server after each refusal. False when the
// task has ended (cancelled, or the server refused three times).
bool SubmitJob(CAsyncTask& engine, Task* task, const std::string& encoded) {
  for (int attempt = 0; attempt < kSubmitAttempts; ++attempt) {
    if (task->cancelled) {
      Finish(task, TaskCancelled);
      return false;
    }
    std::string answer;
    if (CSoapFunc::startConvert(encoded, &answer) == 0) return true;
    engine.RestartSolid(task);
    engine.WaitSolid(task);
  }
  Finish(task, TaskServiceDown);
  TEXAVO_LOG(kLogError, "ui", kFunction, "DoWordConversion CSoapFunc::startConvert cRes = NULL");
  return false;
}

enum class PollEnd { kEnded, kNeedPassword };

// Polls the job until the task has its final state, or until the job needs a
// password; *errorCode receives the last code the server reported.
PollEnd PollJob(CAsyncTask& engine, Task* task, int* errorCode) {
  const SolidTiming timing = engine.Timing();
  const int mode = task->item.docType;
  int unfinished = 0;
  auto lastAnswer = std::chrono::steady_clock::now();
  for (;;) {
    if (timing.silentLimitMs > 0 && std::chrono::steady_clock::now() - lastAnswer >
                                        std::chrono::milliseconds(timing.silentLimitMs)) {
      TEXAVO_LOG(kLogError, "ui", kFunction, "DoWordConversion no status answer for %d ms",
                 timing.silentLimitMs);
      task->errorCode = kErrorServerSilent;
      Finish(task, TaskFailed);
      return PollEnd::kEnded;
    }
    if (task->cancelled) {
      Finish(task, TaskCancelled);
      return PollEnd::kEnded;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(timing.pollMs));
    std::string answer;
    if (CSoapFunc::getConvertStatus(&answer) != 0) continue;
    protocol::StatusResponse status;
    // An answer that does not decode refreshes nothing: it counts as no answer.
    if (!protocol::ReadBody(protocol::DecodeBase64(answer), &status)) {
      TEXAVO_LOG(kLogError, "ui", kFunction, "unreadable status answer");
      continue;
    }
    lastAnswer = std::chrono::steady_clock::now();
    const int e = status.errorCode;
    *errorCode = e;
    switch (Decide(mode, status)) {
      case Verdict::kJobFailed:
        engine.RestartSolid(task);
        TEXAVO_LOG(kLogError, "ui", kFunction, "DoWordConversion Other fail errorCode=%d", e);
        // 6-9 are the server's disk errors, except 8: a rejected page range.
        if (e >= 6 && e <= 9 && e != 8) {
          task->state = TaskDiskFull;
        } else {
          task->state = TaskFailed;
          task->errorCode = e;
        }
        NotifyMainWindow(WM_TASK_DONE, task);
        engine.WaitSolid(task);
        return PollEnd::kEnded;
      case Verdict::kCancelledByServer:
        Finish(task, TaskCancelled);
        return PollEnd::kEnded;
      case Verdict::kFailed:
        task->errorCode = e;
        Finish(task, TaskFailed);
        return PollEnd::kEnded;
      case Verdict::kNeedPassword:
        return PollEnd::kNeedPassword;
      case Verdict::kSucceeded:
        if (mode == kModeExtractImages && !PathExists(task->outputPath)) {
          task->errorCode = e;  // the PDF held no images
          Finish(task, TaskNoImages);
        } else {
          Finish(task, TaskSucceeded);
        }
        return PollEnd::kEnded;
      case Verdict::kUnfinished:
        // jobStatus 2 is final; the grace polls only allow for a progress
        // value that lags the status.
        if (++unfinished > timing.unfinishedPolls) {
          TEXAVO_LOG(kLogError, "ui", kFunction,
                     "DoWordConversion unfinished job errorCode=%d Progress=%d", e,
                     status.Progress);
          task->progress = status.Progress;
          task->errorCode = e;
          Finish(task, TaskFailed);
          return PollEnd::kEnded;
        }
        break;
      case Verdict::kRunning:
        unfinished = 0;
        task->progress = status.Progress;
        NotifyMainWindow(WM_TASK_PROGRESS, task);
        break;
      case Verdict::kKeepPolling:
        break;
    }
  }
}

}  // namespace

void CAsyncTask::StartConvert(Task* task) {
  FileItem& item = task->item;
  CopyGuard copy;
  std::string sizeText;

  for (;;) {  // one pass, and one more after each password the user gives
    task->progress = 1;
    NotifyMainWindow(WM_TASK_PROGRESS, task);
    CheckServerMemory(task);
    TEXAVO_LOG(kLogInfo, "ui", kFunction, "CAsyncTask::StartTEXAVO() begin");
    if (!CheckSources(task)) return;  // nothing was sent: no usage report
    sizeText = SizeText(item.filePath);

    copy.Reset();
    const OutputName out = MakeOutputName(item);
    if (!out.ok) {
      // Every numbered name is taken: converting would overwrite a file the
      // task did not make.
      TEXAVO_LOG(kLogError, "ui", kFunction, "no free output name for path:%s",
                 item.filePath.c_str());
      task->errorCode = kErrorNoOutputName;
      Finish(task, TaskFailed);
      break;
    }
    copy.Reset(out.copyPath);
    task->outputPath = out.outputPath;
    const std::string encoded =
        protocol::EncodeBase64(protocol::WriteBody(BuildRequest(item, out)), false);
    if (!SubmitJob(*this, task, encoded)) break;

    int errorCode = 0;
    if (PollJob(*this, task, &errorCode) == PollEnd::kEnded) break;

    TEXAVO_LOG(kLogError, "ui", kFunction,
               "CMainWndView::GetCountPage(BSTR filePath) catch (const std::exception& e) "
               "FileHasCopyProtection fullpath=%s",
               item.filePath.c_str());
    Finish(task, TaskNeedPassword);
    if (task->ansiPassword.empty()) {
      task->errorCode = errorCode;
      Finish(task, TaskPasswordRefused);
      break;
    }
  }

  copy.Reset();
  ReportUsage(kUsageEventConversion, "", item.fileName, sizeText,
              task->state == TaskSucceeded ? "success" : "fail");
}

}  // namespace texavo
