/*
 * Checks a typed password with the conversion server and hosts the dialog that asks for it. The OK
 * button and the edit's Return key both run OnOk, which calls CheckPassword. Only an accepted
 * check stores the password and ends the dialog with kAccepted; a refusal shows the error label
 * and leaves the dialog open. Cancel, close and reject end it with kCancelled and leave Password()
 * empty.
 */
#include "PasswordDlg.h"

#include "config/Log.h"
#include "protocol/Base64.h"
#include "protocol/Messages.h"
#include "protocol/SoapFunc.h"
#include "ui_XML_PASSWORD.h"
#include "uicontrol/SButtonEx.h"
#include "utility/Helpers.h"

namespace texavo {
namespace {

// The server's errorCode for a document that still needs a password.
constexpr int kPasswordProtected = 1;

}  // namespace

bool CheckPassword(const std::string& filePath, const std::string& password, std::string* answer) {
  const protocol::FileRequest request{filePath, password};
  std::string response;
  // The path and password travel as a page-count request whose body is Base64-encoded, and the
  // reply is decoded the same way.
  if (CSoapFunc::getCountPage(protocol::EncodeBase64(protocol::WriteBody(request), false),
                              &response) != 0) {
    response.clear();  // a failed call counts as an answer that does not parse
  }
  *answer = protocol::DecodeBase64(response);
  protocol::PasswordResponse parsed;
  // Any errorCode other than kPasswordProtected counts as opened, so a reply that parses but
  // carries a different error also returns true.
  return protocol::ReadBody(*answer, &parsed) && parsed.errorCode != kPasswordProtected;
}

CPasswordDlg::CPasswordDlg(const std::string& filePath, bool contentProtection, QWidget* owner)
    : SHostDialog(owner), ui_(std::make_unique<Ui::XML_PASSWORD>()), filePath_(filePath) {
  ui_->setupUi(this);
  ApplyLayout();
  const QString fileName = QString::fromStdString(FileNameOfPath(filePath));
  // The name is elided to the label's current width, so this must run after setupUi and
  // ApplyLayout have sized it; the tooltip keeps the full name.
  ui_->msg_txt->setText(
      ui_->msg_txt->fontMetrics().elidedText(fileName, Qt::ElideRight, ui_->msg_txt->width()));
  ui_->msg_txt->setToolTip(fileName);
  ui_->psd_txt->setText(
      contentProtection
          ? QCoreApplication::translate("CPasswordDlg", "该文档有设置内容保护，请输入文档权限密码")
          : QCoreApplication::translate("CPasswordDlg", "该文档设置了密码，请输入密码"));
  ui_->psd_error->hide();
  connect(ui_->btn_ok, &QAbstractButton::clicked, this, &CPasswordDlg::OnOk);
  connect(ui_->btn_cancel, &QAbstractButton::clicked, this, [this] { EndDialog(kCancelled); });
  connect(ui_->btn_close, &QAbstractButton::clicked, this, [this] { EndDialog(kCancelled); });
  connect(ui_->psd_edit, &QLineEdit::returnPressed, this, &CPasswordDlg::OnOk);
  ui_->psd_edit->setFocus();
}

CPasswordDlg::~CPasswordDlg() = default;

void CPasswordDlg::OnOk() {
  const std::string typed = ui_->psd_edit->text().toStdString();
  std::string answer;
  if (CheckPassword(filePath_, typed, &answer)) {
    // The typed text becomes the password only after the server accepts it.
    password_ = typed;
    EndDialog(kAccepted);
    return;
  }
  ui_->psd_error->show();
  // The server's decoded answer is logged so that a refusal can be traced.
  TEXAVO_LOG(kLogInfo, "ui", "CPasswordDlg::OnOk", "AnalyzeCheckPasswordRes failsRes=%s",
             answer.c_str());
}

}  // namespace texavo
