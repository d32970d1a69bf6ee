// The conversion procedure: one job on the server, from the memory check to the
// final state.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/AsyncTask.h"
#include "core/Log.h"
#include "core/MainWindowLink.h"
#include "core/OutputNaming.h"
#include "core/Usage.h"
#include "protocol/Base64.h"
#include "protocol/Messages.h"
#include "protocol/SoapFunc.h"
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
  if (request.docType == 4) {
    request.imageConversionType = item.docType == kModeImages ? 1 : 0;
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

enum class Poll { kKeepPolling, kDone, kNeedPassword };

}  // namespace

void CAsyncTask::StartConvert(Task* task) {
  FileItem& item = task->item;
  const int mode = item.docType;
  CopyGuard copy;
  std::string sizeText;
  std::string resultText = "fail";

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

    // Submit.
    bool accepted = false;
    bool cancelled = false;
    for (int attempt = 0; attempt < kSubmitAttempts; ++attempt) {
      if (task->cancelled) {
        cancelled = true;
        break;
      }
      std::string answer;
      if (CSoapFunc::startConvert(encoded, &answer) == 0) {
        accepted = true;
        break;
      }
      RestartSolid(task);
      WaitSolid(task);
    }
    if (cancelled) {
      Finish(task, TaskCancelled);
      break;
    }
    if (!accepted) {
      Finish(task, TaskServiceDown);
      TEXAVO_LOG(kLogError, "ui", kFunction,
                 "DoWordConversion CSoapFunc::startConvert cRes = NULL");
      break;
    }

    // Poll.
    const SolidTiming timing = Timing();
    Poll outcome = Poll::kKeepPolling;
    int errorCode = 0;
    int unfinished = 0;
    auto lastAnswer = std::chrono::steady_clock::now();
    const auto silentTooLong = [&] {
      return timing.silentLimitMs > 0 && std::chrono::steady_clock::now() - lastAnswer >
                                             std::chrono::milliseconds(timing.silentLimitMs);
    };
    while (outcome == Poll::kKeepPolling) {
      if (silentTooLong()) {
        TEXAVO_LOG(kLogError, "ui", kFunction, "DoWordConversion no status answer for %d ms",
                   timing.silentLimitMs);
        task->errorCode = kErrorServerSilent;
        Finish(task, TaskFailed);
        outcome = Poll::kDone;
        break;
      }
      if (task->cancelled) {
        Finish(task, TaskCancelled);
        outcome = Poll::kDone;
        break;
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
      const int j = status.jobStatus;
      const int p = status.Progress;
      errorCode = e;
      if (e > 1 && e != 10 && e != 301 && j == 2) {
        RestartSolid(task);
        TEXAVO_LOG(kLogError, "ui", kFunction, "DoWordConversion Other fail errorCode=%d", e);
        // 6-9 are the server's disk errors, except 8: a rejected page range.
        if (e >= 6 && e <= 9 && e != 8) {
          task->state = TaskDiskFull;
        } else {
          task->state = TaskFailed;
          task->errorCode = e;
        }
        NotifyMainWindow(WM_TASK_DONE, task);
        WaitSolid(task);
        outcome = Poll::kDone;
      } else if (e == 1 && j == 2) {
        Finish(task, TaskCancelled);
        outcome = Poll::kDone;
      } else if ((e == 3 && j == 2) || (e == 0 && j == -1)) {
        task->errorCode = e;
        Finish(task, TaskFailed);
        outcome = Poll::kDone;
      } else if (mode == kModeExtractImages && j == 2 && p == 0) {
        outcome = Poll::kNeedPassword;  // copy protection stopped the extraction
      } else if (j == 2 && (p >= 100 || (mode == kModeExtractImages && p >= 75))) {
        if (mode == kModeExtractImages && !PathExists(task->outputPath)) {
          task->errorCode = e;
          Finish(task, TaskNoImages);
        } else {
          resultText = "success";
          Finish(task, TaskSucceeded);
        }
        outcome = Poll::kDone;
      } else if (j == 2) {
        // Ended below the success threshold. jobStatus 2 is final, so after a
        // grace period for a late progress update the job has failed.
        if (++unfinished > timing.unfinishedPolls) {
          TEXAVO_LOG(kLogError, "ui", kFunction,
                     "DoWordConversion unfinished job errorCode=%d Progress=%d", e, p);
          task->progress = p;
          task->errorCode = e;
          Finish(task, TaskFailed);
          outcome = Poll::kDone;
        }
      } else if (j == 1) {
        unfinished = 0;
        task->progress = p;
        NotifyMainWindow(WM_TASK_PROGRESS, task);
      }
    }
    if (outcome == Poll::kDone) break;

    // Password.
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
  ReportUsage(kUsageEventConversion, "", item.fileName, sizeText, resultText);
}

}  // namespace texavo
