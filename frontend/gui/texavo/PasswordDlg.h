#pragma once
// Asks for the password of a protected PDF (layout "XML_PASSWORD") and checks
// it with the conversion server before accepting it: a wrong one shows
// "密码错误" and the dialog stays open.
#include <memory>
#include <string>

#include "uicontrol/SHostWnd.h"

namespace Ui {
class XML_PASSWORD;
}

namespace texavo {

class CPasswordDlg : public SHostDialog {
  Q_OBJECT

 public:
  enum Result { kAccepted = 1, kCancelled = 2 };

  // contentProtection: the document opens but its content needs the
  // permissions password; otherwise it has an open password.
  CPasswordDlg(const std::string& filePath, bool contentProtection, QWidget* owner = nullptr);
  ~CPasswordDlg() override;

  // The accepted password.
  const std::string& Password() const { return password_; }
  void OnOk();

 protected:
  void reject() override { EndDialog(kCancelled); }

 private:
  std::unique_ptr<Ui::XML_PASSWORD> ui_;
  std::string filePath_;
  std::string password_;
};

// Asks the server whether password opens filePath. False also when the server
// cannot be reached or its answer cannot be read; *answer gets the answer.
bool CheckPassword(const std::string& filePath, const std::string& password, std::string* answer);

}  // namespace texavo
