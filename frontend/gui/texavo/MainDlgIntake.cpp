// The main window's file intake: the open-file dialog, drops on the mode
// buttons, the add button and the list, and the insertion of a file.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>

#include "ConvertMcAdapter.h"
#include "MainDlg.h"
#include "config/Log.h"
#include "tasks/AsyncTask.h"
#include "ui_XML_MAINWND.h"
#include "uicontrol/SButtonEx.h"
#include "utility/Helpers.h"

namespace texavo {
namespace {

constexpr char kModeCode[] = "modeCode";
constexpr int kCountRetryMs = 100;

// Shows the drop target as hovered while something is dragged over it.
void SetDropHover(QWidget* target, bool hover) {
  target->setAttribute(Qt::WA_UnderMouse, hover);
  target->update();
}

}  // namespace

void CMainDlg::RegisterDropTargets() {
  QList<QWidget*> targets;
  for (auto* button : ui_->MainPage->findChildren<SButtonEx*>()) {
    if (button->property(kModeCode).isValid()) targets << button;
  }
  targets << ui_->btn_drag << ui_->mclv_convert->viewport();
  for (QWidget* target : targets) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
  }
}

bool CMainDlg::OnDragEvent(QWidget* target, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // Nothing can be dropped while a run goes on.
      if (busy_ || !drag->mimeData()->hasUrls()) {
        drag->ignore();
        return true;
      }
      drag->setDropAction(Qt::LinkAction);
      drag->accept();
      if (event->type() == QEvent::DragEnter) SetDropHover(target, true);
      return true;
    }
    case QEvent::DragLeave:
      SetDropHover(target, false);
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      SetDropHover(target, false);
      if (busy_ || !drop->mimeData()->hasUrls()) {
        drop->ignore();
        return true;
      }
      drop->setDropAction(Qt::LinkAction);
      drop->accept();
      OnFileDrop(target, drop->mimeData()->urls());
      return true;
    }
    default:
      return false;
  }
}

void CMainDlg::OnFileDrop(QWidget* target, const QList<QUrl>& urls) {
  const int code = target->property(kModeCode).toInt();
  if (code >= kModeWord && code <= kModeExtractImages) SelectMode(code, false);
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QFileInfo info(url.toLocalFile());
    // Folders and files that are gone are left out.
    if (!info.exists() || info.isDir()) continue;
    InsertConvert(info.filePath().toStdString());
  }
}

void CMainDlg::OpenFiles() {
  TEXAVO_LOG(kLogInfo, "ui", "CMainDlg::OpenFiles", "OpenComputer");
  const QStringList files = QFileDialog::getOpenFileNames(
      this, QString(), QString(),
      QCoreApplication::translate("CMainDlg", "所有文件") + QStringLiteral(" (*)"));
  for (const QString& file : files) InsertConvert(file.toStdString());
}

void CMainDlg::InsertConvert(const std::string& path) {
  if (path.empty()) {
    TEXAVO_LOG(kLogError, "ui", "CMainDlg::InsertConvert", "InsertHistroy filePath empty");
    return;
  }
  FileItem item;
  item.fileName = FileNameOfPath(path);
  item.filePath = path;
  item.docType = docType_;
  item.supported = SourceFitsMode(docType_, path) ? 1 : 0;
  if (item.supported == 0 || docType_ == kModeImagesToPdf) item.pageCount = -2;
  // The same path (exactly) is listed once.
  if (adapter_->Find(path) >= 0) return;
  adapter_->Append(item);
  if (item.supported != 0 && docType_ != kModeImagesToPdf && !StartPageCount(item)) {
    waitingCounts_.push_back(path);
    if (!countRetry_.isActive()) {
      countRetry_.setInterval(kCountRetryMs);
      connect(&countRetry_, &QTimer::timeout, this, &CMainDlg::RetryPageCounts,
              Qt::UniqueConnection);
      countRetry_.start();
    }
  }
  ShowPage(kConvertPage);
}

bool CMainDlg::StartPageCount(const FileItem& item) {
  // Enabled again once the last task has ended and no count waits.
  ui_->btn_convert->setEnabled(false);
  CAsyncTask& engine = CAsyncTask::Instance();
  Task* task = engine.CreateTask(kTaskPageCount, item);
  if (engine.Start(task)) return true;
  delete task;
  return false;
}

void CMainDlg::RetryPageCounts() {
  std::erase_if(waitingCounts_, [this](const std::string& path) {
    const FileItem* item = adapter_->Item(adapter_->Find(path));
    // Gone, or counted by a task of an earlier row that was not cancelled.
    return item == nullptr || item->pageCount != -1 || StartPageCount(*item);
  });
  if (!waitingCounts_.empty()) return;
  countRetry_.stop();
  if (CAsyncTask::Instance().count == 0) EnableControls(true);
}

}  // namespace texavo
