// The page-count procedure: asks the server for a PDF's page count, and for its
// password when the PDF needs one.
#include "config/Log.h"
#include "config/MainWindowLink.h"
#include "protocol/Base64.h"
#include "protocol/Messages.h"
#include "protocol/SoapFunc.h"
#include "tasks/AsyncTask.h"

namespace texavo {
namespace {

// The function name under which every log line of this procedure is filed.
constexpr char kFunction[] = "CAsyncTask::GetPageCount";

// The state is set before the window is told, so the window reads the final value when it handles
// the message.
void Finish(Task* task, int state) {
  task->state = state;
  NotifyMainWindow(WM_TASK_DONE, task);
}

}  // namespace

void CAsyncTask::GetPageCount(Task* task) {
  TEXAVO_LOG(kLogInfo, "ui", kFunction, "CAsyncTask::GetPageCount() begin");
  const std::string& path = task->item.filePath;
  // Loops again after an unreachable server and after a password prompt that leaves a password;
  // every other outcome returns.
  for (;;) {
    protocol::FileRequest request{path, task->ansiPassword};
    const std::string encoded = protocol::EncodeBase64(protocol::WriteBody(request), false);
    // The request is rebuilt on each pass so that it carries the latest password; a cancel is
    // honoured before each call to the server.
    if (task->cancelled) return Finish(task, TaskCancelled);

    std::string answer;
    if (CSoapFunc::getCountPage(encoded, &answer) != 0) {
      TEXAVO_LOG(kLogError, "ui", kFunction,
                 "CMainWndView::GetCountPage(BSTR filePath) NULL==cRes");
      // The window's acknowledgement paces the next attempt.
      Finish(task, TaskServiceStarting);
      // No attempt limit: only a cancel or an answer ends these retries.
      continue;
    }
    protocol::PageCountResponse response;
    // An answer that does not decode counts as a bad file, not a server failure.
    if (!protocol::ReadBody(protocol::DecodeBase64(answer), &response)) {
      return Finish(task, TaskBadFile);
    }
    switch (response.errorCode) {
      case 0:
        task->pageTotal = response.countPage;
        TEXAVO_LOG(kLogError, "ui", kFunction,
                   "CMainWndView::GetCountPage(BSTR filePath) PdfSdk::Pdf::PdfDocument "
                   "doc(filePath) end");
        return Finish(task, TaskSucceeded);
      case 1:
        TEXAVO_LOG(kLogError, "ui", kFunction,
                   "CMainWndView::GetCountPage(BSTR filePath) catch (const std::exception& e) "
                   "FileHasCopyProtection fullpath=%s",
                   path.c_str());
        // The window learns that a password is needed; once this returns, a non-empty ansiPassword
        // makes the next pass send it, and an empty one ends the task refused.
        Finish(task, TaskNeedPassword);
        if (!task->ansiPassword.empty()) continue;
        return Finish(task, TaskPasswordRefused);
      case 2:
        task->state = TaskBadFile;
        TEXAVO_LOG(kLogError, "ui", kFunction,
                   "CMainWndView::GetCountPage(BSTR filePath) catch (const std::exception& e) "
                   "BadDataOpeningFile fullpath=%s",
                   path.c_str());
        return NotifyMainWindow(WM_TASK_DONE, task);
      case 3:
        task->state = TaskFailed;
        TEXAVO_LOG(kLogError, "ui", kFunction,
                   "CMainWndView::GetCountPage(BSTR filePath) AnalyzeCountPageRes errorMsg=%s",
                   response.errorMsg.c_str());
        return NotifyMainWindow(WM_TASK_DONE, task);
      default:
        // A code this front end does not know: a failure, never a leftover
        // intermediate state such as TaskNeedPassword.
        task->errorCode = response.errorCode;
        return Finish(task, TaskFailed);
    }
  }
}

}  // namespace texavo
