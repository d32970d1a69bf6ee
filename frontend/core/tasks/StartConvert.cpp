// The conversion procedure: one job on the server, from the memory check to the
// final state.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "config/Log.h"
#include "config/MainWindowLink.h"
#include "platform/ExclusiveLock.h"
#include "protocol/Base64.h"
#include "protocol/Contract.h"
#include "protocol/Messages.h"
#include "protocol/SoapFunc.h"
#include "tasks/AsyncTask.h"
#include "tasks/OutputNaming.h"
#include "tasks/WorkingCopies.h"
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
    if (!path_.empty()) WorkingCopies::Remove(path_);
    path_ = path;
  }

 private:
  std::string path_;
};

// The server's single job slot is shared by every front end of the user: a
// conversion holds this lock from before its startConvert until it has read
// its job's final status (and, when cancelled, until the job is gone), so no
// front end ever reads another's job as its own.
class Turn {
 public:
  // False when the task was cancelled while it waited.
  bool Take(Task* task, int pollMs) {
    lock_ = platform::ExclusiveLock::TryAcquire(kConversionTurnLock);
    if (lock_) return true;
    task->waiting = true;
    NotifyMainWindow(WM_TASK_PROGRESS, task);
    TEXAVO_LOG(kLogInfo, "ui", kFunction, "waiting for another conversion");
    lock_ = platform::ExclusiveLock::Acquire(
        kConversionTurnLock, [task] { return task->cancelled != 0; }, pollMs);
    task->waiting = false;
    // Without a runtime folder there is nobody to take turns with.
    return lock_ != nullptr || !task->cancelled;
  }
  void Release() { lock_.reset(); }

 private:
  std::unique_ptr<platform::ExclusiveLock> lock_;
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
  request.bOCR = item.bOCR;
  request.ocrLang = item.ocrLang;
  return request;
}

void Finish(Task* task, int state) {
  task->state = state;
  NotifyMainWindow(WM_TASK_DONE, task);
}

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

void FailOn(Task* task, int errorCode, const std::string& path) {
  TEXAVO_LOG(kLogError, "ui", kFunction, "cannot use path:%s (errorCode %d)", path.c_str(),
             errorCode);
  task->errorCode = errorCode;
  task->failedPath = path;
  Finish(task, TaskFailed);
}

// False (and the task ended) when a source is missing, cannot be read, or is
// an image whose name the request cannot carry.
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
  if (!missing.empty()) {
    TEXAVO_LOG(kLogError, "ui", kFunction, "file not exist path:%s", missing.c_str());
    Finish(task, TaskFileMissing);
    return false;
  }
  if (item.docType != kModeImagesToPdf) {
    if (Readable(item.filePath)) return true;
    FailOn(task, kErrorSourceUnreadable, item.filePath);
    return false;
  }
  for (const std::string& path : item.filePaths) {
    // "|" separates the images in the request.
    if (path.find('|') != std::string::npos) {
      FailOn(task, kErrorImageNameSeparator, path);
      return false;
    }
    if (!Readable(path)) {
      FailOn(task, kErrorImageUnreadable, path);
      return false;
    }
  }
  return true;
}

// The output of a job that reported success is on disk: the file, or the
// image folder with at least one file in it.
bool OutputPresent(int mode, const std::string& path) {
  std::error_code ec;
  if (mode != kModeImages && mode != kModeExtractImages) return fs::is_regular_file(path, ec);
  for (const auto& entry : fs::directory_iterator(path, ec)) {
    if (entry.is_regular_file(ec)) return true;
  }
  return false;
}

// What a cancelled job wrote under its final names: the output file, or the
// pages written into the image folder since the job began (the server names
// them after the title and "_", its unfinished ones "." and that); a folder
// left empty goes too. The server is gone by then.
void RemoveCancelledOutput(int mode, const OutputName& out, fs::file_time_type jobStart) {
  std::error_code ec;
  const fs::path output(out.outputPath);
  if (mode != kModeImages && mode != kModeExtractImages) {
    if (fs::is_regular_file(output, ec) && fs::last_write_time(output, ec) >= jobStart) {
      fs::remove(output, ec);
    }
    return;
  }
  const std::string prefix = output.filename().string() + "_";
  for (const auto& entry : fs::directory_iterator(output, ec)) {
    const std::string name = entry.path().filename().string();
    const bool ours = name.compare(0, prefix.size(), prefix) == 0 ||
                      name.compare(0, prefix.size() + 1, "." + prefix) == 0;
    if (entry.is_regular_file(ec) && ours && entry.last_write_time(ec) >= jobStart) {
      fs::remove(entry.path(), ec);
    }
  }
  if (fs::is_empty(output, ec)) fs::remove(output, ec);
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

// A job that runs while this front end holds the turn was started by a front
// end that has ended without waiting for it: nobody reads its result, and it
// would take the slot from ours. The server is restarted to end it.
void EndOrphanedJob(CAsyncTask& engine, Task* task) {
  engine.WaitSolid(task);
  std::string answer;
  protocol::StatusResponse status;
  if (CSoapFunc::getConvertStatus(&answer) != 0 ||
      !protocol::ReadBody(protocol::DecodeBase64(answer), &status)) {
    return;
  }
  if (status.jobStatus != 0 && status.jobStatus != 1) return;
  TEXAVO_LOG(kLogError, "ui", kFunction,
             "a job of an ended front end is running (Progress=%d); restarting the server",
             status.Progress);
  engine.RestartSolid(task);
  engine.WaitSolid(task);
}

// Sends the job, restarting the server after each refusal. False when the
// task has ended (cancelled, or the server refused three times).
bool SubmitJob(CAsyncTask& engine, Task* task, const std::string& encoded) {
  EndOrphanedJob(engine, task);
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
// password; *errorCode receives the last code the server reported. A cancel
// reaches the server by ending it (the protocol has no operation for it): the
// task ends only once the server is gone and the job's output removed.
PollEnd PollJob(CAsyncTask& engine, Task* task, const OutputName& out, fs::file_time_type jobStart,
                int* errorCode) {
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
      TEXAVO_LOG(kLogInfo, "ui", kFunction, "cancelled: ending the server's job");
      engine.RestartSolid(nullptr);
      RemoveCancelledOutput(mode, out, jobStart);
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
        // The code tells them apart (no space, no permission, name too long).
        task->errorCode = e;
        task->state = e >= 6 && e <= 9 && e != 8 ? TaskDiskFull : TaskFailed;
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
        if (OutputPresent(mode, task->outputPath)) {
          Finish(task, TaskSucceeded);
        } else if (mode == kModeExtractImages) {
          task->errorCode = e;  // the PDF held no images
          Finish(task, TaskNoImages);
        } else {
          TEXAVO_LOG(kLogError, "ui", kFunction, "job done without output path:%s",
                     task->outputPath.c_str());
          task->errorCode = kErrorNoOutput;
          Finish(task, TaskFailed);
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
  Turn turn;
  std::string sizeText;

  for (;;) {  // one pass, and one more after each password the user gives
    turn.Release();
    if (!turn.Take(task, Timing().pollMs)) {
      Finish(task, TaskCancelled);
      break;
    }
    task->progress = 1;
    NotifyMainWindow(WM_TASK_PROGRESS, task);
    CheckServerMemory(task);
    TEXAVO_LOG(kLogInfo, "ui", kFunction, "CAsyncTask::StartTEXAVO() begin");
    if (!CheckSources(task)) return;  // nothing was sent: no usage report
    sizeText = SizeText(item.filePath);

    copy.Reset();
    const OutputName out = MakeOutputName(item, PlannedOutputs());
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
    PlanOutput(out.outputPath);
    task->outputPath = out.outputPath;
    const std::string encoded =
        protocol::EncodeBase64(protocol::WriteBody(BuildRequest(item, out)), false);
    // Whole seconds: some file systems keep no finer times.
    const fs::file_time_type jobStart = fs::file_time_type::clock::now() - std::chrono::seconds(1);
    if (!SubmitJob(*this, task, encoded)) break;

    int errorCode = 0;
    if (PollJob(*this, task, out, jobStart, &errorCode) == PollEnd::kEnded) break;

    TEXAVO_LOG(kLogError, "ui", kFunction,
               "CMainWndView::GetCountPage(BSTR filePath) catch (const std::exception& e) "
               "FileHasCopyProtection fullpath=%s",
               item.filePath.c_str());
    // Another front end may convert while this one asks for the password.
    turn.Release();
    Finish(task, TaskNeedPassword);
    if (task->ansiPassword.empty()) {
      task->errorCode = errorCode;
      Finish(task, TaskPasswordRefused);
      break;
    }
  }

  turn.Release();
  copy.Reset();
  ReportUsage(kUsageEventConversion, "", item.fileName, sizeText,
              task->state == TaskSucceeded ? "success" : "fail");
}

}  // namespace texavo
