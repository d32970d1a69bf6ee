#include "MainDlg.h"

#include <QCloseEvent>
#include <utility>

#include "Intake.h"
#include "SingleInstance.h"
#include "UiThreadLink.h"
#include "app/Application.h"
#include "config/AppConfig.h"
#include "config/Log.h"
#include "platform/Endpoint.h"
#include "protocol/Contract.h"
#include "ui_XML_MAINWND.h"
#include "uicontrol/MessageBoxEx.h"
#include "uicontrol/SButtonEx.h"
#include "uicontrol/SToastImpl.h"

namespace texavo {

CMainDlg::CMainDlg(QWidget* owner) : SHostWnd(owner), ui_(std::make_unique<Ui::XML_MAINWND>()) {
  ui_->setupUi(this);
  ApplyLayout();
  link_ = std::make_unique<UiThreadLink>(
      this, [this](unsigned message, uintptr_t wParam, intptr_t lParam) {
        return OnMessage(message, wParam, lParam);
      });
  connect(ui_->btn_close, &QAbstractButton::clicked, this, &QWidget::close);
  connect(ui_->btn_min, &QAbstractButton::clicked, this, &QWidget::showMinimized);
}

CMainDlg::~CMainDlg() {
  TEXAVO_LOG(kLogInfo, "ui", "CMainDlg::~CMainDlg", "Release CMainDlg");
  if (application_ != nullptr) application_->AttachWindow(nullptr);
  // Waiting senders go first: the endpoint's thread may be one of them.
  link_->Close();
  endpoint_.reset();
}

bool CMainDlg::OnInitDialog(IApplication& application) {
  TEXAVO_LOG(kLogInfo, "ui", "CMainDlg::OnInitDialog", "Init MainDlg");
  application_ = &application;
  application.AttachWindow(link_.get());
  platform::EndpointHandlers handlers;
  handlers.onCopyData = [this](const std::string& bytes) {
    link_->Call([this, &bytes] { OnCopyData(bytes); });
  };
  handlers.onActivate = [this] { link_->Call([this] { BringToFront(); }); };
  handlers.onClose = [this] { link_->Call([this] { close(); }); };
  endpoint_ = platform::Endpoint::Serve(protocol::kFrontEndWindowClass, kMainWindowTitle,
                                        std::move(handlers));
  if (!endpoint_) {
    TEXAVO_LOG(kLogError, "ui", "CMainDlg::OnInitDialog",
               "the main window cannot be made findable; later starts will not reach it");
  }
  HandleCommandLine(application.Config().commandLine);
  return true;
}

// The parameters carry pointers, as the senders' messages define them.
intptr_t CMainDlg::OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_RUN_ON_UI:
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      (*reinterpret_cast<const std::function<void()>*>(wParam))();
      return 0;
    case WM_SHOW_MESSAGE: {
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
      ShowMessageBoxEx(this, QString::fromStdString(*text), QStringLiteral("提示"), kMbOk,
                       GetScale());
      return 0;
    }
    case WM_SHOW_TOAST: {
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(wParam));
      SToastImpl::Show(this, QString::fromStdString(*text), GetScale());
      return 0;
    }
    default:
      return 0;
  }
}

void CMainDlg::OnCopyData(const std::string& bytes) {
  const std::string text = CopyDataText(bytes);
  TEXAVO_LOG(kLogInfo, "ui", "CMainDlg::OnCopyData", "CmdLine:%s", text.c_str());
  if (!text.empty()) HandleCommandLine(text);
}

void CMainDlg::HandleCommandLine(const std::string& text) {
  IntakeDecision decision = DecideIntake(ParseCommandLineFiles(text), docType_, busy_);
  switch (decision.action) {
    case IntakeDecision::kInsert: {
      QStringList files;
      for (const std::string& file : decision.files) files << QString::fromStdString(file);
      emit insertFiles(decision.mode, files);
      break;
    }
    case IntakeDecision::kHold:
      heldFiles_.insert(heldFiles_.end(), decision.files.begin(), decision.files.end());
      break;
    case IntakeDecision::kIgnore:
      break;
  }
}

std::vector<std::string> CMainDlg::TakeHeldFiles() { return std::exchange(heldFiles_, {}); }

}  // namespace texavo
