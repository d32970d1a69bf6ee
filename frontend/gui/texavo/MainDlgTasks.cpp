// The main window's runs: the start button, and the reports of the task
// engine that come back as WM_TASK_PROGRESS and WM_TASK_DONE.
#include "ConvertMcAdapter.h"
#include "MainDlg.h"
#include "PasswordDlg.h"
#include "TaskText.h"
#include "tasks/AsyncTask.h"
#include "ui_XML_MAINWND.h"
#include "uicontrol/MessageBoxEx.h"

namespace texavo {
namespace {

// A missing file's name in a message: at most 40 characters.
constexpr int kMissingNameLength = 40;

QString ShortName(const std::string& name) {
  const QString text = QString::fromStdString(name);
  return text.size() > kMissingNameLength ? text.left(kMissingNameLength) + QStringLiteral("...")
                                          : text;
}

// The details of a task's final failure, for the tooltip of its row.
RowNote FailureNote(const Task& task) { return {false, WindowTaskMessage(TaskMessageOf(task))}; }

}  // namespace

void CMainDlg::OnBtnConvert() {
  EnableControls(false);
  adapter_->RemoveInvalid();
  if (adapter_->getCount() == 0) {
    EnableControls(true);
    return;
  }
  CAsyncTask& engine = CAsyncTask::Instance();
  const std::string outPath = OutputFolder();
  int started = 0;
  const auto start = [&engine, &started](const FileItem& item) {
    Task* task = engine.CreateTask(kTaskConvert, item);
    if (engine.Start(task)) {
      ++started;
    } else {
      delete task;  // the file's previous task has not left the engine yet
    }
  };
  if (docType_ == kModeImagesToPdf) {
    // One task makes one PDF of every image, in list order.
    FileItem item = adapter_->Items().front();
    item.formatId = formatId_;
    item.outPath = outPath;
    item.status = -1;
    for (const FileItem& row : adapter_->Items()) item.filePaths.push_back(row.filePath);
    adapter_->SetConverting(true);
    start(item);
  } else {
    adapter_->SetConverting(true);
    // Every row converts again, also those converted before.
    const std::vector<FileItem> rows = adapter_->Items();
    for (FileItem item : rows) {
      item.formatId = formatId_;
      item.outPath = outPath;
      item.status = -1;
      item.progress = 0;
      adapter_->UpdateItem(item);
      start(item);
    }
  }
  if (started == 0) {
    adapter_->SetConverting(false);
    EnableControls(true);
  }
}

void CMainDlg::OnTaskProgress(Task* task) {
  FileItem item = task->item;
  item.progress = task->progress;
  RowNote note;
  if (task->waiting) note = {true, WindowTaskMessage({TaskMessageId::kWaitingForTurn, {}, 0})};
  adapter_->UpdateItem(item, note);
}

void CMainDlg::OnTaskDone(Task* task) {
  if (task->kind == kTaskPageCount) {
    OnPageCountResult(task);
  } else if (task->kind == kTaskConvert) {
    OnConvertResult(task);
  }
  // The task in hand is still counted: it is the last one when the count is 1.
  if (task->state != TaskNeedPassword && CAsyncTask::Instance().count <= 1 &&
      waitingCounts_.empty()) {
    adapter_->SetConverting(false);
    EnableControls(true);
  }
}

void CMainDlg::OnPageCountResult(Task* task) {
  FileItem& item = task->item;
  switch (task->state) {
    case TaskSucceeded:
      item.supported = 1;
      item.pageCount = task->pageTotal;
      item.convertRange = "1-" + std::to_string(task->pageTotal);
      adapter_->UpdateItem(item);
      break;
    case TaskServiceStarting:
      ShowMessage(QStringLiteral("正在启动转换服务，请稍后再试"));
      break;
    case TaskNeedPassword:
      AskPassword(task, false);
      break;
    case TaskCancelled:
      // Its row was deleted; a row of the same file added since is not its.
      break;
    default:
      item.supported = 0;
      item.pageCount = -3;
      adapter_->UpdateItem(item, FailureNote(*task));
      break;
  }
}

void CMainDlg::OnConvertResult(Task* task) {
  FileItem& item = task->item;
  item.status = task->state;
  switch (task->state) {
    case TaskNeedPassword:
      AskPassword(task, true);
      break;
    case TaskFileMissing:
      ShowMessage(QCoreApplication::translate("CMainDlg", "%1\n文件不存在，请检查后再试")
                      .arg(ShortName(task->missingName)));
      break;
    case TaskServiceDown:
      ShowMessage(QStringLiteral("转换引擎未启动"));
      break;
    case TaskDiskFull:
      ShowMessage(QStringLiteral("磁盘空间不足"));
      break;
    default:
      break;
  }
  item.outFilePath = task->outputPath;
  const bool failed = task->state != TaskSucceeded && !IsIntermediateState(task->state);
  adapter_->UpdateItem(item, failed ? FailureNote(*task) : RowNote{});
}

void CMainDlg::AskPassword(Task* task, bool contentProtection) {
  CPasswordDlg dialog(task->item.filePath, contentProtection);
  dialog.SetScale(GetScale());
  if (dialog.DoModal(this) == CPasswordDlg::kAccepted) {
    task->item.passWord = dialog.Password();
    task->ansiPassword = dialog.Password();
    adapter_->UpdateItem(task->item);
  } else {
    task->ansiPassword.clear();
  }
}

}  // namespace texavo
