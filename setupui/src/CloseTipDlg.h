#pragma once
// The running-program tip on the layout "XML_TIP": the program to be replaced
// is running. Ends with 1 after forcing it closed, 4 to check again, 2 to
// leave (also the caption's close button and Escape).
#include <memory>
#include <string>

#include "uicontrol/SHostWnd.h"

namespace Ui {
class XML_TIP;
}

namespace setupui {

class CCloseTipDlg : public texavo::SHostDialog {
  Q_OBJECT

 public:
  enum Result { kForceClosed = 1, kLeave = 2, kRetry = 4 };

  // pid: the running program; exeName: its executable file name.
  CCloseTipDlg(int pid, std::string exeName, QWidget* owner = nullptr);
  ~CCloseTipDlg() override;

  Ui::XML_TIP* ui() const { return ui_.get(); }

 protected:
  void reject() override { done(kLeave); }

 private:
  void ForceClose();

  std::unique_ptr<Ui::XML_TIP> ui_;
  int pid_;
  std::string exeName_;
};

}  // namespace setupui
