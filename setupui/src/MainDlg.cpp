/*
 * Drives the installer window: its buttons switch pages and write the user's choice into the
 * shared state's userAction, where the host's waiting calls pick it up, while the host's own calls
 * arrive through RunOnWindow. Closing always runs through CloseRequest, which may ask first, and
 * then DestroyWindow. The uninstall face starts a progress thread that posts updates back to the
 * window until the removal is reported done.
 */
#include "MainDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <chrono>
#include <thread>

#include "InstallFolder.h"
#include "LicenseDlg.h"
#include "SetupState.h"
#include "ui_XML_MAINWND.h"
#include "uicontrol/MessageBoxEx.h"
#include "uicontrol/SButtonEx.h"

namespace setupui {
namespace {

// Window heights in dp with the options panel closed and open; Qt multiplies
// them by the screen's device pixel ratio.
constexpr int kWindowWidth = 618;
constexpr int kClosedHeight = 498;
constexpr int kOpenHeight = 611;
// The body is inset by the shadow on every side: at the closed height it is 604 by 484.
constexpr int kShadow = 7;

QString PickFolder(QWidget* owner) {
  return QFileDialog::getExistingDirectory(owner, QString(), QString(), QFileDialog::ShowDirsOnly);
}

}  // namespace

CMainDlg::CMainDlg(SetupState& state, QWidget* owner)
    : SHostWnd(owner),
      state_(state),
      ui_(std::make_unique<Ui::XML_MAINWND>()),
      folderPicker_(PickFolder) {
  ui_->setupUi(this);
  ApplyLayout();
  // Both faces' close buttons and btn_continue share CloseRequest, so each may ask before the
  // window goes.
  connect(ui_->btn_close, &QAbstractButton::clicked, this, &CMainDlg::CloseRequest);
  connect(ui_->btn_uninstall_close, &QAbstractButton::clicked, this, &CMainDlg::CloseRequest);
  connect(ui_->btn_continue, &QAbstractButton::clicked, this, &CMainDlg::CloseRequest);
  connect(ui_->btn_min, &QAbstractButton::clicked, this, &QWidget::showMinimized);
  connect(ui_->btn_uninstall_min, &QAbstractButton::clicked, this, &QWidget::showMinimized);
  connect(ui_->btn_install, &QAbstractButton::clicked, this, &CMainDlg::OnInstall);
  connect(ui_->install_option, &QAbstractButton::clicked, this, &CMainDlg::ToggleOptions);
  connect(ui_->license, &QAbstractButton::clicked, this, &CMainDlg::ShowLicense);
  // The install button follows the check box: enabled only while it is checked.
  connect(ui_->check_access, &QCheckBox::toggled, ui_->btn_install, &QWidget::setEnabled);
  connect(ui_->btn_browser, &QAbstractButton::clicked, this, &CMainDlg::BrowseFolder);
  connect(ui_->browser, &QAbstractButton::clicked, this, &CMainDlg::BrowseFolder);
  connect(ui_->btn_start, &QAbstractButton::clicked, this, &CMainDlg::OnStart);
  connect(ui_->btn_uninstall, &QAbstractButton::clicked, this, &CMainDlg::OnUninstall);
}

CMainDlg::~CMainDlg() = default;

void CMainDlg::OnInitDialog(int mode, int silent) {
  mode_ = mode;
  silent_ = silent;
  ui_->install_main->setVisible(mode == 0);
  ui_->uninstall_main->setVisible(mode != 0);
}

void CMainDlg::SetInstallPath(const QString& path) { ui_->edit_path->setText(path); }

QString CMainDlg::InstallPath() const { return ui_->edit_path->text(); }

void CMainDlg::UpdateProgress(int position, int maximum) {
  // For position 30 of maximum 120 the text shows 25; %.0f rounds the fraction.
  const float percent = static_cast<float>(position) * 100 / static_cast<float>(maximum);
  ui_->install_pro->setMaximum(maximum);
  ui_->install_pro->setValue(position);
  ui_->install_txt->setText(QString::asprintf("正在安装...%.0f", percent) + u'%');
}

void CMainDlg::SetIsInstalled(bool installed) {
  installed_ = installed;
  for (QWidget* control :
       {static_cast<QWidget*>(ui_->btn_browser), static_cast<QWidget*>(ui_->browser),
        static_cast<QWidget*>(ui_->check_icon)}) {
    // Once installed, the folder and icon choices are locked; the path field only turns grey.
    control->setEnabled(!installed);
  }
  ui_->edit_path->setStyleSheet(
      QStringLiteral("background: %1;")
          .arg(installed ? QStringLiteral("#eeeeee") : QStringLiteral("#ffffff")));
}

bool CMainDlg::CreateIcon() const { return ui_->check_icon->isChecked(); }

void CMainDlg::ShowFinishPage() {
  ui_->install->hide();
  ui_->install_finsh->show();
  // The finish page is white: the caption buttons turn grey to stay visible.
  ui_->btn_close->setSkin(QStringLiteral("skin_window_uninstall_close"));
  ui_->btn_min->setSkin(QStringLiteral("skin_window_uninstall_min"));
  // OnInstall disabled the close button; it is enabled again here, and completed_ stops
  // CloseRequest from asking.
  ui_->btn_close->setEnabled(true);
  completed_ = true;
}

void CMainDlg::SetInstallDays(int days) {
  installDays_ = days;
  // The layout's text holds the place of the count.
  QString text = ui_->uninstall_tip->text();
  // Only the first %d is replaced and the label keeps the result, so later calls keep the first
  // count.
  const qsizetype at = text.indexOf(QStringLiteral("%d"));
  if (at >= 0) text.replace(at, 2, QString::number(days));
  ui_->uninstall_tip->setText(text);
}

void CMainDlg::DestroyWindow() {
  // destroying_ makes a second call, and any later CloseRequest, do nothing, so deleteLater is
  // queued once.
  if (destroying_) return;
  destroying_ = true;
  hide();
  deleteLater();
}

void CMainDlg::CloseRequest() {
  if (destroying_) return;
  // Asks only on the install face before the finish page; the uninstall face closes at once.
  if (!completed_ && mode_ != 1) {
    const int answer = texavo::ShowMessageBoxEx(
        this, QStringLiteral("确定要退出 “LumraTexavo” 安装程序？"), QStringLiteral("提示"),
        texavo::kMbOkCancel, GetScale(), {}, {}, QStringLiteral("skin_window_waring"));
    if (answer != texavo::kIdOk) return;
  }
  state_.userAction = -1;
  DestroyWindow();
}

void CMainDlg::closeEvent(QCloseEvent* event) {
  // The window goes only through DestroyWindow.
  event->ignore();
  CloseRequest();
}

void CMainDlg::OnInstall() {
  ui_->btn_close->setEnabled(false);
  state_.userAction = 1;
  ui_->install_div->hide();
  ui_->installing_div->show();
  // Set to open so that the toggle below closes the options panel whatever its state was.
  optionsExpanded_ = true;
  ToggleOptions();
}

void CMainDlg::ResizeBody(int height) {
  setFixedSize(kWindowWidth, height);
  ui_->body->resize(kWindowWidth - 2 * kShadow, height - 2 * kShadow);
}

void CMainDlg::ToggleOptions() {
  optionsExpanded_ = !optionsExpanded_;
  ResizeBody(optionsExpanded_ ? kOpenHeight : kClosedHeight);
  ui_->install_option_img->setSkin(optionsExpanded_ ? QStringLiteral("skin_window_comboxup")
                                                    : QStringLiteral("skin_window_comboxdown"));
  ui_->bottom->setVisible(optionsExpanded_);
}

void CMainDlg::ShowLicense() {
  CLicenseDlg dialog;
  dialog.SetScale(GetScale());
  dialog.DoModal(this);
}

void CMainDlg::BrowseFolder() {
  const QString folder = folderPicker_(this);
  if (folder.isEmpty()) return;
  // Choosing /home/u/Apps gives /home/u/Apps/TexavoPDF.
  ui_->edit_path->setText(InstallFolderFor(QDir::toNativeSeparators(folder)));
}

void CMainDlg::OnStart() {
  // SetupWaitCompleted hands 2 on to the host as "start the program now".
  state_.userAction = 2;
  DestroyWindow();
}

void CMainDlg::OnUninstall() {
  // The progress starts and the close button is locked, so the user cannot leave while the host
  // removes files.
  StartUninstallProgress();
  state_.userAction = 1;
  ui_->uninstall_div->hide();
  ui_->uninstalling_div->show();
  ui_->btn_uninstall_close->setEnabled(false);
}

void CMainDlg::ShowUninstallProgress(int percent) {
  ui_->uninstall_pro->setValue(percent);
  ui_->uninstall_txt->setText(QStringLiteral("正在卸载...%1%").arg(percent));
}

// A calm progress while the host removes the files: quick at first, slower
// towards the end, and it waits at 99 until the host reports completion.
void CMainDlg::StartUninstallProgress() {
  SetupState& state = state_;
  // The thread is kept in the shared state rather than the window, and captures only that state.
  std::lock_guard<std::mutex> lock(state.threadsMutex);
  state.progressThread = std::thread([&state] {
    using std::chrono::milliseconds;
    for (int i = 1; !state.uninstallFinished; ++i) {
      // Steps 1 to 59 pause 30 ms, 60 to 79 pause 50 ms and 80 to 98 pause 100 ms: about 4.7 s to
      // reach 99, where no pause is made.
      if (i < 60) {
        std::this_thread::sleep_for(milliseconds(30));
      } else if (i < 80) {
        std::this_thread::sleep_for(milliseconds(50));
      } else if (i < 99) {
        std::this_thread::sleep_for(milliseconds(100));
      }
      // Checked again after the pause, so once the removal is done the display stays where it is.
      if (!state.uninstallFinished) {
        RunOnWindow([i](CMainDlg& window) { window.ShowUninstallProgress(i); });
      }
      if (i >= 99) break;
    }
  });
}

}  // namespace setupui
