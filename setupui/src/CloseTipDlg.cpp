/*
 * Asks the user what to do about a running program and closes with a Result; CheckAppStart loops
 * on any result but kLeave, so forcing and retrying both lead to a fresh search.
 */
#include "CloseTipDlg.h"

#include <chrono>
#include <thread>

#include "RunningApp.h"
#include "ui_XML_TIP.h"

namespace setupui {

CCloseTipDlg::CCloseTipDlg(int pid, std::string exeName, QWidget* owner)
    : SHostDialog(owner),
      ui_(std::make_unique<Ui::XML_TIP>()),
      pid_(pid),
      exeName_(std::move(exeName)) {
  ui_->setupUi(this);
  ApplyLayout();
  connect(ui_->button1st, &QAbstractButton::clicked, this, &CCloseTipDlg::ForceClose);
  connect(ui_->button2nd, &QAbstractButton::clicked, this, [this] { done(kRetry); });
  connect(ui_->button3rd, &QAbstractButton::clicked, this, [this] { done(kLeave); });
  connect(ui_->btn_close, &QAbstractButton::clicked, this, [this] { done(kLeave); });
}

CCloseTipDlg::~CCloseTipDlg() = default;

// A program that cannot be ended is checked again all the same.
void CCloseTipDlg::ForceClose() {
  // EndApp's result is ignored; the pause gives the ended process time to go before the caller
  // searches again.
  EndApp(pid_, exeName_);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  done(kForceClosed);
}

}  // namespace setupui
