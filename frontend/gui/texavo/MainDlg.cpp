/*
 * Hosts the main window's pages, its controls and the update flow, and turns messages from other
 * threads into calls on the window's thread. The constructor builds the layout, the UiThreadLink
 * whose messages reach OnMessage, and the list adapter. OnInitDialog then attaches the window to
 * the application, serves an endpoint through which later starts pass their command lines, and
 * takes this start's own. Command lines go through DecideIntake and either insert files into a
 * mode or wait in heldFiles_ until a mode button is clicked. Update checks post WM_UPDATE_CHECK,
 * which opens CUpdateDlg, whose install request ends in OnInstallUpdate closing the window.
 */
#include "MainDlg.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>
#include <utility>

#include "ConvertMcAdapter.h"
#include "Intake.h"
#include "ModeTable.h"
#include "SingleInstance.h"
#include "UiThreadLink.h"
#include "UpdateDlg.h"
#include "app/Application.h"
#include "config/AppConfig.h"
#include "config/Log.h"
#include "platform/Endpoint.h"
#include "protocol/Contract.h"
#include "protocol/SoapFunc.h"
#include "tasks/AsyncTask.h"
#include "ui_XML_MAINWND.h"
#include "uicontrol/MessageBoxEx.h"
#include "uicontrol/SButtonEx.h"
#include "uicontrol/SImageWnd.h"
#include "uicontrol/SMenuExFix.h"
#include "uicontrol/SToastImpl.h"
#include "update/Installer.h"
#include "update/UpdateThread.h"
#include "usage/Usage.h"

namespace texavo {
namespace {

constexpr char kModeCode[] = "modeCode";  // user data of the mode buttons
constexpr char kProductPage[] = "https://texavo.lumra.example/";
constexpr int kPortWatchMs = 100;

// Ids of the settings menu's items as TrackPopupMenu returns them; any other result does nothing.
enum SettingItem { kItemShortcut = 211, kItemUpdate = 213, kItemAbout = 214 };

// Looks text up in the CMainDlg translation context, the same one the other window files use.
QString Tr(const char* text) { return QCoreApplication::translate("CMainDlg", text); }

}  // namespace

CMainDlg::CMainDlg(QWidget* owner) : SHostWnd(owner), ui_(std::make_unique<Ui::XML_MAINWND>()) {
  ui_->setupUi(this);
  ApplyLayout();
  // Messages a worker thread sends through the link arrive here on the window's thread and are
  // answered by OnMessage.
  link_ = std::make_unique<UiThreadLink>(
      this, [this](unsigned message, uintptr_t wParam, intptr_t lParam) {
        return OnMessage(message, wParam, lParam);
      });
  // The adapter is parented to the window, so Qt deletes it with the window; the list view and the
  // adapter are given to each other.
  adapter_ = new CConvertMcAdapter(this);
  ui_->mclv_convert->SetAdapter(adapter_);
  adapter_->SetListView(ui_->mclv_convert);
  ConnectControls();
  // Needs the mode buttons' modeCode property to pick its targets, so it runs after
  // ConnectControls has set it.
  RegisterDropTargets();
  // The page as the layout shows it at first.
  ui_->MainPage->show();
  ui_->DragPage->hide();
  ui_->ConvertPage->hide();
  ui_->orange_bg->hide();
  ui_->btn_return1->hide();
  ui_->btn_return2->hide();
}

CMainDlg::~CMainDlg() {
  TEXAVO_LOG(kLogInfo, "ui", "CMainDlg::~CMainDlg", "Release CMainDlg");
  // The application stops routing messages to this window before the link closes.
  if (application_ != nullptr) application_->AttachWindow(nullptr);
  // Waiting senders go first: the endpoint's thread and the update threads
  // may be among them.
  link_->Close();
  // The endpoint's handlers capture this, so the endpoint goes before the rest of the window.
  endpoint_.reset();
  // The QPointer is null once the dialog is gone, and deleting null does nothing.
  delete updateDialog_.data();
  updateThread_.reset();
  downloadThreads_.clear();
}

void CMainDlg::ConnectControls() {
  connect(ui_->btn_close, &QAbstractButton::clicked, this, &QWidget::close);
  connect(ui_->btn_min, &QAbstractButton::clicked, this, &QWidget::showMinimized);
  connect(ui_->btn_setting, &QAbstractButton::clicked, this, &CMainDlg::OnBtnSetting);
  int count = 0;
  // ModeViews gives the table and its length in count; each button is found by its object name and
  // tagged with its mode.
  const ModeView* views = ModeViews(&count);
  for (int i = 0; i < count; ++i) {
    auto* button = findChild<SButtonEx*>(QString::fromLatin1(views[i].button));
    button->setProperty(kModeCode, views[i].mode);
    connect(button, &QAbstractButton::clicked, this,
            [this, code = views[i].mode] { OnModeButton(code); });
  }
  connect(ui_->btn_return1, &QAbstractButton::clicked, this, &CMainDlg::OnReturn);
  connect(ui_->btn_return2, &QAbstractButton::clicked, this, &CMainDlg::OnReturn);
  connect(ui_->btn_open, &QAbstractButton::clicked, this, &CMainDlg::OpenFiles);
  connect(ui_->btn_drag, &QAbstractButton::clicked, this, &CMainDlg::OpenFiles);
  connect(ui_->btn_clear, &QAbstractButton::clicked, this, &CMainDlg::OnClearList);
  connect(ui_->btn_convert, &QAbstractButton::clicked, this, &CMainDlg::OnBtnConvert);
  // The hover menus open on a click too; hovering is seen by eventFilter.
  connect(ui_->btn_format, &QAbstractButton::clicked, this, &CMainDlg::OnBtnFormat_MouseHover);
  connect(ui_->btn_path, &QAbstractButton::clicked, this, &CMainDlg::OnBtnPath_MouseHover);
  ui_->btn_format->installEventFilter(this);
  ui_->btn_path->installEventFilter(this);
  ui_->link_path->installEventFilter(this);
  connect(ui_->mclv_convert, &SMcListViewEx::pageMenu, this, &CMainDlg::OnList_PageMenu);
  // No row ever stays selected.
  connect(ui_->mclv_convert, &SMcListViewEx::selChanged, this,
          [this] { ui_->mclv_convert->SetSel(-1, false); });
}

bool CMainDlg::OnInitDialog(IApplication& application) {
  TEXAVO_LOG(kLogInfo, "ui", "CMainDlg::OnInitDialog", "Init MainDlg");
  application_ = &application;
  // The SOAP port is set now if the service is ready, else by a poll on this thread.
  UseServicePortWhenReady();
  application.AttachWindow(link_.get());
  platform::EndpointHandlers handlers;
  // Endpoint callbacks come from the endpoint's thread; each one is passed through link_->Call to
  // run on the window's thread.
  handlers.onCopyData = [this](const std::string& bytes) {
    link_->Call([this, &bytes] { OnCopyData(bytes); });
  };
  handlers.onActivate = [this] { link_->Call([this] { BringToFront(); }); };
  handlers.onClose = [this] { link_->Call([this] { close(); }); };
  endpoint_ = platform::Endpoint::Serve(protocol::kFrontEndWindowClass, kMainWindowTitle,
                                        std::move(handlers));
  // Without an endpoint the window still works for this start.
  if (!endpoint_) {
    TEXAVO_LOG(kLogError, "ui", "CMainDlg::OnInitDialog",
               "the main window cannot be made findable; later starts will not reach it");
  }
  // The start is reported on a detached thread, so the window does not wait for it.
  std::thread([] { ReportUsage(kUsageEventStart, "100001", "", "", ""); }).detach();
  // false makes this an automatic check.
  StartUpdateCheck(false);
  // Last, once the window can take files: this start's own command line.
  HandleCommandLine(application.Config().commandLine);
  return true;
}

// The package's port is known once it is unpacked, which a first start does
// in the background.
void CMainDlg::UseServicePortWhenReady() {
  // True once the service reports ready and its port has been handed to CSoapFunc.
  const auto apply = [this] {
    AppConfig& config = application_->Config();
    if (!config.serverReady) return false;
    CSoapFunc::SetPort(config.port);
    return true;
  };
  if (apply()) return;
  portWatch_.setInterval(kPortWatchMs);
  // apply is copied into the slot; the timer stops at the first poll that finds the service ready.
  connect(&portWatch_, &QTimer::timeout, this, [this, apply] {
    if (apply()) portWatch_.stop();
  });
  portWatch_.start();
}

// The parameters carry pointers, as the senders' messages define them.
intptr_t CMainDlg::OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_TASK_PROGRESS:
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      OnTaskProgress(reinterpret_cast<Task*>(lParam));
      return 0;
    case WM_TASK_DONE:
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      OnTaskDone(reinterpret_cast<Task*>(lParam));
      return 0;
    case WM_RUN_ON_UI:
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      (*reinterpret_cast<const std::function<void()>*>(wParam))();
      return 0;
    case WM_SHOW_MESSAGE: {
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
      ShowMessage(QString::fromStdString(*text));
      return 0;
    }
    case WM_UPDATE_CHECK:
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      OnUpdateCheck(wParam != 0, reinterpret_cast<const UpdateInfo*>(lParam));
      return 0;
    case WM_UPDATE_PROGRESS:
      // Progress is dropped when no update dialog is open.
      if (updateDialog_) updateDialog_->SetProgress(static_cast<int>(wParam), lParam);
      return 0;
    case WM_DOWNLOAD_RESULT:
      if (updateDialog_) updateDialog_->OnDownloadResult(wParam != 0, static_cast<int>(lParam));
      return 0;
    case WM_SHOW_TOAST: {
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(wParam));
      SToastImpl::Show(this, QString::fromStdString(*text), GetScale());
      return 0;
    }
    default:
      // Unknown messages are answered 0, like the handled ones.
      return 0;
  }
}

int CMainDlg::ShowMessage(const QString& text, unsigned type) {
  // Returns the id of the button the user pressed, such as kIdOk.
  return ShowMessageBoxEx(this, text, QStringLiteral("提示"), type, GetScale());
}

void CMainDlg::OnCopyData(const std::string& bytes) {
  // An empty text from CopyDataText changes nothing.
  const std::string text = CopyDataText(bytes);
  TEXAVO_LOG(kLogInfo, "ui", "CMainDlg::OnCopyData", "CmdLine:%s", text.c_str());
  if (!text.empty()) HandleCommandLine(text);
}

void CMainDlg::HandleCommandLine(const std::string& text) {
  // The current mode and busy_ decide, so a command line during a run adds nothing.
  IntakeDecision decision = DecideIntake(ParseCommandLineFiles(text), docType_, busy_);
  switch (decision.action) {
    case IntakeDecision::kInsert:
      InsertFiles(decision.mode, decision.files);
      break;
    case IntakeDecision::kHold:
      // Lines arriving before a mode is picked pile up in order; a path held twice is later
      // dropped by InsertConvert's Find check.
      heldFiles_.insert(heldFiles_.end(), decision.files.begin(), decision.files.end());
      break;
    case IntakeDecision::kIgnore:
      break;
  }
}

// Leaves heldFiles_ empty, so held files are inserted once.
std::vector<std::string> CMainDlg::TakeHeldFiles() { return std::exchange(heldFiles_, {}); }

void CMainDlg::InsertFiles(int mode, const std::vector<std::string>& files) {
  // No add page here: InsertConvert shows the list for each file, and with no files the mode is
  // only selected.
  SelectMode(mode, false);
  for (const std::string& file : files) InsertConvert(file);
}

void CMainDlg::OnModeButton(int code) {
  // The add page shows first; held files then move the window on to the list.
  SelectMode(code, true);
  // Files a file manager passed before a mode was chosen go into this one.
  const std::vector<std::string> held = TakeHeldFiles();
  if (!held.empty()) InsertFiles(code, held);
}

void CMainDlg::SelectMode(int code, bool showDragPage) {
  // Only a change of mode resets the texts and formatId_, so clicking the current mode again keeps
  // the chosen format.
  if (code != docType_) {
    docType_ = code;
    const bool images = code == kModeImagesToPdf;
    ui_->drag_txt->setText(images ? Tr("点击添加图片 或 拖拽到此区域")
                                  : Tr("点击添加PDF文件 或 拖拽到此区域"));
    // While a custom folder is set, the folder button keeps its text.
    if (ui_->link_path->text().isEmpty()) {
      ui_->btn_path->setText(images ? PathMenuText("和图片相同路径")
                                    : PathMenuText("和PDF相同路径"));
    }
    // When FindModeView finds no view, the title, icon and format stay as they were.
    if (const ModeView* view = FindModeView(code)) {
      ui_->convert_title->setText(ModeText(code));
      ui_->convert_icon->setSkin(QString::fromLatin1(view->smallIcon));
      formatId_ = DefaultFormat(code);
      ui_->btn_format->setText(FormatText(code, formatId_));
    }
  }
  if (showDragPage) ShowPage(kDragPage);
}

void CMainDlg::ShowPage(int page) {
  // Showing the current page again does nothing, including the mode reset below.
  if (page == page_) return;
  page_ = page;
  const bool convert = page == kConvertPage;
  ui_->logo->setVisible(page == kMainPage);
  ui_->title->setVisible(page == kMainPage);
  ui_->btn_return1->setVisible(page == kDragPage);
  ui_->btn_return2->setVisible(convert);
  ui_->MainPage->setVisible(page == kMainPage);
  ui_->DragPage->setVisible(page == kDragPage);
  ui_->ConvertPage->setVisible(convert);
  ui_->orange_bg->setVisible(convert);
  ui_->btn_min->setSkin(convert ? "skin_caption_minimize_orange" : "skin_caption_minimize_gray");
  ui_->btn_setting->setSkin(convert ? "skin_caption_setting_orange" : "skin_caption_setting_gray");
  ui_->btn_close->setSkin(convert ? "skin_caption_close_white" : "skin_caption_close_gray");
  // The convert page keeps #main's previous style sheet and shows orange_bg instead.
  if (page == kMainPage) ui_->main->setStyleSheet(QStringLiteral("#main { background: #f7f7f7; }"));
  if (page == kDragPage) ui_->main->setStyleSheet(QStringLiteral("#main { background: #fcfcfc; }"));
  // Back on the modes no mode is current, so the next mode click resets its texts and format.
  if (page == kMainPage) SelectMode(kModeNone, false);
}

void CMainDlg::OnReturn() {
  // Confirmation is asked only when leaving a list with rows; Cancel stays on the page.
  if (page_ == kConvertPage && adapter_->getCount() > 0) {
    if (ShowMessage(QStringLiteral("返回将清空全部记录，您确定要返回吗？"), kMbOkCancel) != kIdOk) {
      return;
    }
    adapter_->ClearAll();
  }
  ShowPage(kMainPage);
}

void CMainDlg::OnClearList() {
  // Tasks that run go on; their reports find no row.
  if (ShowMessageBoxEx(this, QStringLiteral("您确定要清空全部记录？"), QStringLiteral("提示"),
                       kMbOkCancel, GetScale(), Tr("确定"), Tr("取消")) == kIdOk) {
    adapter_->ClearAll();
  }
}

void CMainDlg::EnableControls(bool enable) {
  // busy_ is what DecideIntake and the drag handler check.
  busy_ = !enable;
  const std::initializer_list<QWidget*> controls = {
      ui_->btn_return2, ui_->btn_convert, ui_->btn_open, ui_->btn_clear,
      ui_->btn_format,  ui_->btn_path,    ui_->link_path};
  for (QWidget* control : controls) {
    control->setEnabled(enable);
  }
}

std::string CMainDlg::OutputFolder() const { return ui_->link_path->text().toStdString(); }

void CMainDlg::OnBtnSetting() {
  SMenuExFix menu;
  if (!menu.LoadMenu(QStringLiteral("SMENU:XML_MENU_SETTING"), this)) {
    TEXAVO_LOG(kLogError, "ui", "CMainDlg::OnBtnSetting", "SMENU:XML_MENU_SETTING error");
    return;
  }
  const QRect button(ui_->btn_setting->mapToGlobal(QPoint(0, 0)), ui_->btn_setting->size());
  // The menu opens 75 units left of the button's centre, just below it; the result is the chosen
  // item's id.
  switch (menu.TrackPopupMenu(0, button.center().x() - 75, button.bottom() + 1, this, GetScale())) {
    case kItemShortcut:
      if (ShowMessageBoxEx(this,
                           QStringLiteral("创建桌面快捷方式，下次从桌面直接双击打开LumraTexavo"),
                           QStringLiteral("创建桌面快捷方式"), kMbOkCancel, GetScale()) == kIdOk) {
        // The desktop notices a new launcher by itself.
        CreateDesktopShortcut();
      }
      break;
    case kItemUpdate:
      StartUpdateCheck(true);
      break;
    case kItemAbout:
      QDesktopServices::openUrl(QUrl(QString::fromLatin1(kProductPage)));
      break;
    default:
      break;
  }
}

bool CMainDlg::IsCheckingForUpdates() const { return updateThread_ && updateThread_->IsRunning(); }

void CMainDlg::StartUpdateCheck(bool manual) {
  // A check that is already running is not restarted; the user is told instead.
  if (IsCheckingForUpdates()) {
    ShowMessage(QStringLiteral("已在执行检查更新任务，请稍后再试"));
    return;
  }
  // One check thread is made on first use and reused; its flags are set before each Start.
  if (!updateThread_) updateThread_ = std::make_unique<CUpdateThread>();
  updateThread_->manual = manual;
  updateThread_->automatic = !manual;
  updateThread_->Start();
}

CUpdateDlg* CMainDlg::UpdateDialog() const { return updateDialog_.data(); }

void CMainDlg::OnUpdateCheck(bool canUpdate, const UpdateInfo* offer) {
  if (canUpdate && offer != nullptr) {
    // While an update dialog is open, later offers are dropped.
    if (updateDialog_) return;
    updateDialog_ = new CUpdateDlg(
        *offer,
        [this] {
          // Each download the dialog asks for gets a new thread owned by the window.
          downloadThreads_.push_back(std::make_unique<CUpdateThread>());
          return downloadThreads_.back().get();
        },
        this);
    // Queued, so OnInstallUpdate, which closes the window, runs from the event loop and not inside
    // the dialog's signal.
    connect(updateDialog_, &CUpdateDlg::installRequested, this, &CMainDlg::OnInstallUpdate,
            Qt::QueuedConnection);
    connect(updateDialog_, &CUpdateDlg::closed, this, [this] { BringToFront(); });
    updateDialog_->CenterWindow(this);
    updateDialog_->show();
    return;
  }
  // An offer without an update means the version is current; no offer means the check failed.
  ShowMessageBoxEx(this,
                   offer != nullptr ? QStringLiteral("当前已经是最新版本，无需再更新")
                                    : QStringLiteral("网络异常，请稍后重试"),
                   QStringLiteral("检查更新"), kMbOk, GetScale());
}

void CMainDlg::OnInstallUpdate(const UpdateInfo& offer) {
  // Asked only while the engine holds tasks; Cancel keeps both the window and the dialog.
  if (CAsyncTask::Instance().count > 0 &&
      ShowMessageBoxEx(this, QStringLiteral("当前有转换任务进行中，继续安装将会终止任务并退出程序"),
                       QStringLiteral("提示"), kMbOkCancel, GetScale(), Tr("继续安装"),
                       Tr("取消")) != kIdOk) {
    return;
  }
  // The file could have changed since its download was verified.
  const std::string installer = InstallerPath();
  if (!VerifyInstaller(installer, offer)) {
    ShowMessage(QStringLiteral("文件校验失败，请重新加载"));
    return;
  }
  // Tasks are cancelled and the application's supervision is stopped before the installer starts.
  CAsyncTask::Instance().CancelAll();
  if (application_ != nullptr) application_->StopSupervision();
  // The user chose to end the program; it ends also when the start fails.
  if (!StartInstaller(installer, offer)) ShowMessage(QStringLiteral("下载失败，请稍后重试"));
  // installing_ lets closeEvent skip its own confirmation.
  installing_ = true;
  close();
}

void CMainDlg::closeEvent(QCloseEvent* event) {
  CAsyncTask& engine = CAsyncTask::Instance();
  // Confirmation is asked only when tasks exist and no installer is starting; Cancel keeps the
  // window open.
  if (!installing_ && engine.count > 0 &&
      ShowMessage(QStringLiteral("当前有转换任务进行中，关闭程序将会终止转换任务，请确认"),
                  kMbOkCancel) != kIdOk) {
    event->ignore();
    return;
  }
  // The application's shut-down waits for the engine to be empty: every task
  // is told to end now.
  engine.CancelAll();
  event->accept();
}

// Escape never closes the window.
void CMainDlg::keyPressEvent(QKeyEvent* event) {
  // Press and release are both swallowed, so the base class never sees Escape.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  SHostWnd::keyPressEvent(event);
}

void CMainDlg::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  SHostWnd::keyReleaseEvent(event);
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
      // Only widgets that RegisterDropTargets set to accept drops are handled; OnDragEvent's true
      // result consumes the event.
      if (widget != nullptr && widget->acceptDrops()) return OnDragEvent(widget, event);
      break;
    case QEvent::Enter:
      // Hovering opens the menus; after the current event, not inside it.
      if (watched == ui_->btn_format && widget->isEnabled()) {
        // TrackHoverMenu blocks until its menu closes, so a zero-delay single shot runs it from
        // the event loop.
        QTimer::singleShot(0, this, &CMainDlg::OnBtnFormat_MouseHover);
      } else if (watched == ui_->btn_path && widget->isEnabled()) {
        QTimer::singleShot(0, this, &CMainDlg::OnBtnPath_MouseHover);
      }
      break;
    case QEvent::MouseButtonRelease:
      // A click on the folder path opens the folder chooser again.
      if (watched == ui_->link_path && widget->isEnabled()) ChooseFolder();
      break;
    default:
      break;
  }
  // Every event not consumed above goes on to the base filter.
  return SHostWnd::eventFilter(watched, event);
}

}  // namespace texavo
