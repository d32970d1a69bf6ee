#pragma once
// The page range of one row (layout "XML_SETPAGE"): two edits for the first
// and the last page. They take digits only, drop leading zeros, stay within
// the page count, and the first page follows the last one downwards; OK is
// disabled while an edit is empty.
#include <memory>
#include <string>

#include "uicontrol/SHostWnd.h"

namespace Ui {
class XML_SETPAGE;
}
class QLineEdit;

namespace texavo {

class CSetPageDlg : public SHostDialog {
  Q_OBJECT

 public:
  enum Result { kOk = 1, kCancel = 2 };

  // range "first-last" as the row holds it; pageCount is the upper limit.
  // Without a range nothing can be set and OK stays disabled.
  CSetPageDlg(const std::string& range, int pageCount, QWidget* owner = nullptr);
  ~CSetPageDlg() override;

  // "first-last" after OK.
  const std::string& Range() const { return range_; }
  Ui::XML_SETPAGE* ui() const { return ui_.get(); }

 protected:
  void reject() override { EndDialog(kCancel); }

 private:
  void OnEditChanged(QLineEdit* changed, const QString& typed);

  std::unique_ptr<Ui::XML_SETPAGE> ui_;
  std::string range_;
  int pageCount_;
};

}  // namespace texavo
