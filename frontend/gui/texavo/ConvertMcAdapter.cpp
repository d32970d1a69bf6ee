/*
 * Holds the conversion list's rows as FileItem records plus per-path notes, and draws each row
 * into a reused row window. getView creates a window's widgets and click connections the first
 * time it sees that window. It then resets and refills every widget from the record, storing the
 * row index on each button so a click reaches the row shown at that moment. Commands and
 * UpdateItem change items_ and notes_ and then ask the list to redraw: notifyDataSetChanged when
 * the row count changes, notifyDataSetInvalidated otherwise. A resize filter on col5 keeps its
 * action buttons centred.
 */
#include "ConvertMcAdapter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

#include "ModeTable.h"
#include "ShellActions.h"
#include "tasks/AsyncTask.h"
#include "ui_XML_CONVERT_ITEM.h"
#include "uicontrol/SButtonEx.h"
#include "uicontrol/SImageWnd.h"
#include "uicontrol/SProgress.h"
#include "usage/Usage.h"
#include "utility/CheckPath.h"

namespace texavo {
namespace {

constexpr char kRowIndex[] = "rowIndex";  // the row of a row button
constexpr char kFinished[] = "finished";  // on "col5": open and folder shown
constexpr int kActionStep = 29;           // dp between the action buttons
constexpr int kResultGap = 2;             // dp between the result icon and its text
constexpr int kProgressFull = 100;
constexpr int kExtractProgressFull = 75;  // image extraction reports up to 75

QString Tr(const char* text) { return QCoreApplication::translate("CConvertMcAdapter", text); }

// A conversion has ended (an intermediate state is not an end).
bool IsFinished(const FileItem& item) {
  // A negative status counts as not ended.
  return item.status >= 0 && !IsIntermediateState(item.status);
}

// The row shows a failure: its conversion or its page count failed.
bool IsFailed(const FileItem& item) {
  // A row with supported == 0 counts as failed even before any run.
  return item.supported == 0 || (IsFinished(item) && item.status != TaskSucceeded);
}

bool HasPdfExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  // A path without a dot is compared as a whole; "a.PDF" matches and "a.pdfx" does not.
  const std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
  return extension.size() == 3 &&
         QString::fromStdString(extension).compare("pdf", Qt::CaseInsensitive) == 0;
}

// Places the action buttons of "col5" around its centre.
void PlaceActions(QWidget* cell) {
  const int centre = cell->width() / 2;
  const bool finished = cell->property(kFinished).toBool();
  const auto place = [cell, centre](const char* name, int offset) {
    if (auto* button = cell->findChild<QWidget*>(name)) {
      button->move(centre + offset - button->width() / 2, (cell->height() - button->height()) / 2);
    }
  };
  // Example: a cell 100 wide has its centre at 50. Open sits at 21 and the folder button at 50,
  // while delete sits at 79 when finished, else at 50 where the hidden buttons would be.
  place("btn_open", -kActionStep);
  place("btn_openfolder", 0);
  place("btn_delete", finished ? kActionStep : 0);
}

}  // namespace

QString PageText(const FileItem& item) {
  // Page counts: 1 or more shows the chosen range, -1 means still reading, -3 means failed, and -2
  // means failed except for images-to-PDF. Anything else gives an empty text, which hides the page
  // button.
  if (item.pageCount >= 1) return QString::fromStdString(item.convertRange) + Tr("页");
  if (item.pageCount == -1) return Tr("正在读取页数");
  if (item.pageCount == -3 || (item.pageCount == -2 && item.docType != kModeImagesToPdf)) {
    return Tr("无法读取页数");
  }
  return {};
}

QString ResultText(const FileItem& item) {
  const bool extract = item.docType == kModeExtractImages;
  if (item.supported == 0) {
    // An unusable row reads as a processing failure only for a PDF outside images-to-PDF, and
    // otherwise as an unsupported format.
    return item.docType != kModeImagesToPdf && HasPdfExtension(item.filePath) ? Tr("处理失败")
                                                                              : Tr("不支持的格式");
  }
  if (!IsFinished(item)) return {};
  if (item.status == TaskSucceeded) return extract ? Tr("提取成功") : Tr("转换成功");
  // TaskNoImages has its own text only for image extraction; in any other mode it reads as a
  // failure.
  if (item.status == TaskNoImages && extract) return Tr("文档无图片");
  return extract ? Tr("提取失败") : Tr("转换失败");
}

CConvertMcAdapter::CConvertMcAdapter(QObject* parent) : SMcAdapterBase(parent) {}

const FileItem* CConvertMcAdapter::Item(int row) const {
  // Null for any index outside the list; the pointer is valid only until items_ changes.
  return row >= 0 && static_cast<size_t>(row) < items_.size() ? &items_[static_cast<size_t>(row)]
                                                              : nullptr;
}

int CConvertMcAdapter::Find(const std::string& filePath) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    // The first row with that exact path wins.
    if (items_[i].filePath == filePath) return static_cast<int>(i);
  }
  return -1;
}

void CConvertMcAdapter::Append(const FileItem& item) {
  items_.push_back(item);
  notifyDataSetChanged();
}

RowNote CConvertMcAdapter::Note(int row) const {
  const FileItem* item = Item(row);
  if (item == nullptr) return {};
  const auto note = notes_.find(item->filePath);
  return note != notes_.end() ? note->second : RowNote{};
}

void CConvertMcAdapter::UpdateItem(const FileItem& item, const RowNote& note) {
  for (FileItem& row : items_) {
    // For images-to-PDF the path test is skipped, so every row takes the report.
    if (row.filePath != item.filePath && item.docType != kModeImagesToPdf) continue;
    row.pageCount = item.pageCount;
    row.passWord = item.passWord;
    row.supported = item.supported;
    row.convertRange = item.convertRange;
    row.progress = item.progress;
    row.status = item.status;
    row.outFilePath = item.outFilePath;
    // Example: a failed row with a detail that then gets an empty note keeps its tooltip, while a
    // successful row in the same case loses it.
    if (note.waiting || !note.detail.isEmpty()) {
      notes_[row.filePath] = note;
    } else if (!IsFailed(row)) {
      notes_.erase(row.filePath);
    }
  }
  notifyDataSetInvalidated();
}

void CConvertMcAdapter::ClearAll() {
  items_.clear();
  notes_.clear();
  notifyDataSetChanged();
}

bool CConvertMcAdapter::RemoveInvalid() {
  const auto removed = std::erase_if(items_, [this](const FileItem& item) {
    if (item.supported != 0) return false;
    // The note of each removed row goes with it, so no stale note waits for a row re-added under
    // the same path.
    notes_.erase(item.filePath);
    return true;
  });
  if (removed > 0) notifyDataSetChanged();
  return removed > 0;
}

void CConvertMcAdapter::SetConverting(bool converting) {
  converting_ = converting;
  // Only the end of a run redraws; rows pick up the lock at their next fill.
  if (!converting) notifyDataSetInvalidated();
}

void CConvertMcAdapter::CreateRow(QWidget* rowWindow) {
  Ui::XML_CONVERT_ITEM form;
  form.setupUi(rowWindow);
  // Connected once per row window: windows are filled again and again, and a
  // click must run its command once. The row is read at the click.
  connect(form.txt_page, &QAbstractButton::clicked, this,
          [this, button = form.txt_page] { OnPageButton(button); });
  // getView writes kRowIndex on each fill, so a recycled window always reports the row it shows
  // now.
  const auto rowOf = [](QObject* button) { return button->property(kRowIndex).toInt(); };
  connect(form.btn_open, &QAbstractButton::clicked, this,
          [this, rowOf, button = form.btn_open] { OpenResult(rowOf(button)); });
  connect(form.btn_openfolder, &QAbstractButton::clicked, this,
          [this, rowOf, button = form.btn_openfolder] { ShowResultInFolder(rowOf(button)); });
  connect(form.btn_delete, &QAbstractButton::clicked, this,
          [this, rowOf, button = form.btn_delete] { DeleteRow(rowOf(button)); });
  // The filter re-places col5's buttons whenever that cell is resized.
  form.col5->installEventFilter(this);
}

void CConvertMcAdapter::getView(int row, QWidget* rowWindow) {
  // A window without "col1" has never been filled, so its widgets and connections are created
  // first.
  if (rowWindow->findChild<QWidget*>("col1") == nullptr) CreateRow(rowWindow);
  // Non-const because a finished row has its stored progress reset below.
  FileItem& item = items_[static_cast<size_t>(row)];
  auto* name = rowWindow->findChild<QLabel*>("txt_name");
  auto* page = rowWindow->findChild<SButtonEx*>("txt_page");
  auto* format = rowWindow->findChild<QLabel*>("txt_format");
  auto* progress = rowWindow->findChild<SProgress*>("progress");
  auto* icon = rowWindow->findChild<SImageWnd*>("img_ico");
  auto* result = rowWindow->findChild<QLabel*>("txt_res");
  auto* open = rowWindow->findChild<SButtonEx*>("btn_open");
  auto* folder = rowWindow->findChild<SButtonEx*>("btn_openfolder");
  auto* remove = rowWindow->findChild<SButtonEx*>("btn_delete");
  auto* actions = rowWindow->findChild<QWidget*>("col5");
  auto* disabled = rowWindow->findChild<QWidget*>("disable_bg");

  // Plain text: "&" is shown as it stands.
  const QString fileName = QString::fromStdString(item.fileName);
  name->setTextFormat(Qt::PlainText);
  // Elided to the label's current width; the full name stays in the tooltip.
  name->setText(name->fontMetrics().elidedText(fileName, Qt::ElideRight, name->width()));
  name->setToolTip(fileName);

  const QString pageText = PageText(item);
  page->setText(pageText);
  page->setIconSkin(item.pageCount >= 1 ? QStringLiteral("skin_down") : QString());
  page->setVisible(!pageText.isEmpty());
  page->setProperty(kRowIndex, row);

  progress->setRange(0, item.docType == kModeExtractImages ? kExtractProgressFull : kProgressFull);
  format->setText(ModeText(item.docType));
  const std::initializer_list<QWidget*> buttons = {open, folder, remove};
  // Windows are reused, so every state a previous row may have set is reset before this row's
  // state is applied.
  for (QWidget* button : buttons) {
    button->setProperty(kRowIndex, row);
    button->setEnabled(true);
  }
  open->hide();
  folder->hide();
  actions->setProperty(kFinished, false);

  const QString resultText = ResultText(item);
  const RowNote note = Note(row);
  result->setToolTip(note.detail);
  icon->setToolTip(note.detail);
  // The text follows the result icon, or takes its place while the row waits.
  const int textLeft = note.waiting ? icon->x() : icon->x() + icon->width() + kResultGap;
  // Example: with the icon at x 10 and 16 wide, the text starts at 28, or at 10 while waiting.
  result->setGeometry(textLeft, result->y(), result->parentWidget()->width() - textLeft,
                      result->height());
  if (item.supported != 0) {
    disabled->hide();
    icon->hide();
    result->hide();
    page->setEnabled(!converting_);
    progress->show();
    if (!IsFinished(item)) {
      // Clamped to the range set above: 0 to 75 for extraction and 0 to 100 otherwise.
      progress->setValue(std::clamp(item.progress, 0, progress->maximum()));
      // A running conversion cannot be deleted; a queued one can.
      const bool running = item.progress > 0;
      for (QWidget* button : buttons) {
        button->setEnabled(!running);
      }
      // A waiting row swaps its progress bar for a grey wait text.
      if (note.waiting) {
        progress->hide();
        result->setStyleSheet(QStringLiteral("color: #999999;"));
        result->setText(Tr("等待其他转换"));
        result->show();
      }
    } else {
      open->show();
      folder->show();
      actions->setProperty(kFinished, true);
      const bool succeeded = item.status == TaskSucceeded;
      icon->setSkin(succeeded ? QStringLiteral("skin_suc_ico") : QStringLiteral("skin_fail_ico"));
      result->setStyleSheet(succeeded ? QStringLiteral("color: #6f8e63;")
                                      : QStringLiteral("color: #fa5248;"));
      result->setText(resultText);
      // The stored progress is cleared once the row shows its end.
      item.progress = 0;
      icon->show();
      result->show();
      progress->hide();
    }
  } else {
    // An unusable row is drawn greyed with its page button locked, whatever the run state.
    disabled->show();
    page->setEnabled(false);
    icon->setSkin(QStringLiteral("skin_fail_ico"));
    icon->show();
    result->setStyleSheet(QStringLiteral("color: #fa5248;"));
    result->setText(resultText);
    result->show();
    progress->hide();
  }
  // Placed after kFinished is set, since that decides where delete goes.
  PlaceActions(actions);
}

bool CConvertMcAdapter::eventFilter(QObject* watched, QEvent* event) {
  // Resize events re-centre the action buttons, and every event still reaches the base filter,
  // whose result is returned.
  if (event->type() == QEvent::Resize) PlaceActions(static_cast<QWidget*>(watched));
  return SMcAdapterBase::eventFilter(watched, event);
}

void CConvertMcAdapter::OnPageButton(SButtonEx* button) {
  const int row = button->property(kRowIndex).toInt();
  if (!listView_ || Item(row) == nullptr) return;
  // The QPointer turns null if the button is destroyed while the menu is open, so only a live
  // button gets its icon back.
  QPointer<SButtonEx> guard(button);
  button->setIconSkin(QStringLiteral("skin_up"));
  // The menu opens at the row's top-left corner, mapped from viewport to screen coordinates.
  const QPoint topLeft = listView_->viewport()->mapToGlobal(listView_->RowRect(row).topLeft());
  listView_->FirePageMenu(row, topLeft);  // returns when the menu has closed
  if (guard) guard->setIconSkin(QStringLiteral("skin_down"));
}

bool CConvertMcAdapter::ResultExists(int row) {
  const FileItem* item = Item(row);
  if (item == nullptr) return false;
  // The output may be a file or a folder.
  if (QC_CHECKPATH::QC_FileExist(item->outFilePath) ||
      QC_CHECKPATH::QC_DirectoryExist(item->outFilePath)) {
    return true;
  }
  ShowMessageOnMainWindow("目标文件不存在，请重新转换后再试");
  // Redraws the rows after telling the user that the result is gone.
  notifyDataSetInvalidated();
  return false;
}

void CConvertMcAdapter::OpenResult(int row) {
  if (ResultExists(row)) OpenWithDefaultApplication(Item(row)->outFilePath);
}

void CConvertMcAdapter::ShowResultInFolder(int row) {
  if (ResultExists(row)) ShowInFolder(Item(row)->outFilePath);
}

void CConvertMcAdapter::DeleteRow(int row) {
  const FileItem* item = Item(row);
  if (item == nullptr) return;
  // The task is cancelled by path before the row and its note are removed, and the item pointer is
  // not used after the erase.
  CAsyncTask::Instance().Cancel(item->filePath);
  notes_.erase(item->filePath);
  items_.erase(items_.begin() + row);
  notifyDataSetChanged();
}

}  // namespace texavo
