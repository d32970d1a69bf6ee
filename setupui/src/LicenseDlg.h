#pragma once
// The licence agreement on the layout "XML_LICENSE": the program's licence to
// read; both buttons close it. Accepting it is the welcome page's check box.
#include <memory>

#include "uicontrol/SHostWnd.h"

namespace Ui {
class XML_LICENSE;
}

namespace setupui {

class CLicenseDlg : public texavo::SHostDialog {
  Q_OBJECT

 public:
  explicit CLicenseDlg(QWidget* owner = nullptr);
  ~CLicenseDlg() override;

  Ui::XML_LICENSE* ui() const { return ui_.get(); }

 private:
  std::unique_ptr<Ui::XML_LICENSE> ui_;
};

}  // namespace setupui
