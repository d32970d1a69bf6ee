// The main window's output options: the format and folder menus that open
// when the mouse rests on their buttons, the custom output folder, and the
// page-range menu of a row.
#include <QCursor>
#include <QDir>
#include <QFileDialog>

#include "ConvertMcAdapter.h"
#include "MainDlg.h"
#include "ModeTable.h"
#include "SetPageDlg.h"
#include "config/Log.h"
#include "tasks/Formats.h"
#include "ui_XML_MAINWND.h"
#include "uicontrol/SButtonEx.h"
#include "uicontrol/SMenuExFix.h"

namespace texavo {
namespace {

enum PathItem { kItemSameFolder = 511, kItemCustomFolder = 512 };
constexpr int kItemSetPages = 611;
constexpr int kHoverPollMs = 50;
// Where the menus open, in dp: left of the button's centre, and below a row's
// top-left corner for the page menu.
constexpr int kFormatMenuShift = 50;
constexpr int kPathMenuShift = 64;
constexpr QPoint kPageMenuOffset(280, 37);

bool LoadOnce(std::unique_ptr<SMenuExFix>* menu, const char* resource, QWidget* owner) {
  if (*menu) return true;
  auto loaded = std::make_unique<SMenuExFix>();
  if (!loaded->LoadMenu(QString::fromLatin1(resource), owner)) {
    TEXAVO_LOG(kLogError, "ui", "CMainDlg", "%s error", resource);
    return false;
  }
  *menu = std::move(loaded);
  return true;
}

}  // namespace

int CMainDlg::TrackHoverMenu(SMenuExFix* menu, SButtonEx* button, int xOffset) {
  const QRect screenRect(button->mapToGlobal(QPoint(0, 0)), button->size());
  button->setIconSkin(QStringLiteral("skin_up"));
  // The menu ends without a choice once the cursor has left the button, the
  // band below it as high as the menu, and the menu itself. The popup takes
  // every mouse event while it is open, so the cursor is watched instead.
  QTimer watch;
  watch.setInterval(kHoverPollMs);
  connect(&watch, &QTimer::timeout, this, [menu, screenRect] {
    const QPoint cursor = QCursor::pos();
    const QWidget* popup = menu->Window();
    QRect keep = screenRect;
    if (popup != nullptr) {
      keep.setBottom(keep.bottom() + popup->height());
      if (popup->isVisible() && popup->frameGeometry().contains(cursor)) return;
    }
    if (!keep.contains(cursor)) SMenuExFix::EndMenu();
  });
  watch.start();
  const int chosen = menu->TrackPopupMenu(0, screenRect.center().x() - xOffset,
                                          screenRect.bottom() + 1, this, GetScale());
  watch.stop();
  button->setIconSkin(QStringLiteral("skin_down_gray"));
  return chosen;
}

void CMainDlg::OnBtnFormat_MouseHover() {
  // Images to PDF has one format only; a menu is open already.
  if (docType_ == kModeImagesToPdf || formatMenuOpen_ || pathMenuOpen_ ||
      !ui_->btn_format->isEnabled() || !ui_->btn_format->isVisible()) {
    return;
  }
  if (!LoadOnce(&formatMenu_, "SMENU:XML_MENU_FORMAT", this)) return;
  for (int id = kFormatDocx; id <= kFormatPdf; ++id) {
    SMenuExItemFix* item = formatMenu_->FindChildByID(id);
    if (item == nullptr) continue;
    const int mode = static_cast<int>(item->GetUserData());
    item->setVisible(mode == docType_ || (docType_ == kModeExtractImages && mode == kModeImages));
  }
  formatMenuOpen_ = true;
  const int chosen = TrackHoverMenu(formatMenu_.get(), ui_->btn_format, kFormatMenuShift);
  formatMenuOpen_ = false;
  if (chosen >= kFormatDocx && chosen <= kFormatPdf) {
    formatId_ = chosen;
    ui_->btn_format->setText(formatMenu_->FindChildByID(chosen)->Text());
  }
}

void CMainDlg::OnBtnPath_MouseHover() {
  if (formatMenuOpen_ || pathMenuOpen_ || !ui_->btn_path->isEnabled() ||
      !ui_->btn_path->isVisible()) {
    return;
  }
  if (!LoadOnce(&pathMenu_, "SMENU:XML_MENU_PATH", this)) return;
  SMenuExItemFix* same = pathMenu_->FindChildByID(kItemSameFolder);
  same->SetText(docType_ == kModeImagesToPdf ? PathMenuText("和图片相同路径")
                                             : PathMenuText("和PDF相同路径"));
  pathMenuOpen_ = true;
  const int chosen = TrackHoverMenu(pathMenu_.get(), ui_->btn_path, kPathMenuShift);
  pathMenuOpen_ = false;
  if (chosen == kItemSameFolder) {
    ui_->link_path->clear();
    ui_->link_path->setToolTip(QString());
    ui_->link_path->hide();
    ui_->btn_path->setText(same->Text());
  } else if (chosen == kItemCustomFolder && ChooseFolder()) {
    ui_->btn_path->setText(PathMenuText("自定义路径"));
  }
}

bool CMainDlg::ChooseFolder() {
  const QString folder =
      QFileDialog::getExistingDirectory(this, QString(), QString(), QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return false;
  // The folder ends with a separator; a root folder keeps its own and gets
  // another one, as results are named by appending to it.
  const QString path = QDir::toNativeSeparators(folder) + QDir::separator();
  ui_->link_path->setText(path);
  ui_->link_path->setToolTip(path);
  ui_->link_path->show();
  return true;
}

void CMainDlg::OnList_PageMenu(int row, const QPoint& screenPos) {
  const FileItem* item = adapter_->Item(row);
  // A range can be set once the page count is known.
  if (item == nullptr || item->pageCount < 1) return;
  SMenuExFix menu;
  if (!menu.LoadMenu(QStringLiteral("SMENU:XML_MENU_PAGE"), this)) {
    TEXAVO_LOG(kLogError, "ui", "CMainDlg::OnList_PageMenu", "SMENU:XML_MENU_PAGE error");
    return;
  }
  const QPoint at = screenPos + kPageMenuOffset;
  if (menu.TrackPopupMenu(0, at.x(), at.y(), this, GetScale()) != kItemSetPages) return;
  // The menu's loop may have let the row go (a delete, a finished task).
  item = adapter_->Item(row);
  if (item == nullptr || item->pageCount < 1) return;
  const std::string path = item->filePath;
  CSetPageDlg dialog(item->convertRange, item->pageCount);
  dialog.SetScale(GetScale());
  if (dialog.DoModal(this) != CSetPageDlg::kOk) return;
  const int now = adapter_->Find(path);
  if (now < 0) return;
  FileItem changed = *adapter_->Item(now);
  changed.convertRange = dialog.Range();
  adapter_->UpdateItem(changed);
}

}  // namespace texavo
