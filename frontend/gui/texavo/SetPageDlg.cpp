/*
 * Runs the page-range dialog. The constructor splits the row's "first-last" range into the two
 * edits and wires them up. Each user edit then goes through OnEditChanged, which cleans the text,
 * clamps it to pageCount_, fills an empty partner edit and keeps the start from exceeding the end.
 * OK joins the two edits back into range_ before ending with kOk.
 */
#include "SetPageDlg.h"

#include "ui_XML_SETPAGE.h"
#include "uicontrol/SButtonEx.h"
#include "utility/Helpers.h"

namespace texavo {
namespace {

void WriteBack(QLineEdit* edit, const QString& text) {
  // setText is called only when the text actually differs; the cursor is then put at the end
  // either way.
  if (edit->text() != text) edit->setText(text);
  edit->setCursorPosition(static_cast<int>(text.size()));
}

// Only digits, without leading zeros ("0" alone becomes empty).
QString PageDigits(const QString& typed) {
  QString digits;
  for (QChar c : typed) {
    if (c >= u'0' && c <= u'9') digits += c;
  }
  while (digits.startsWith(u'0')) digits.remove(0, 1);
  return digits;
}

}  // namespace

CSetPageDlg::CSetPageDlg(const std::string& range, int pageCount, QWidget* owner)
    : SHostDialog(owner), ui_(std::make_unique<Ui::XML_SETPAGE>()), pageCount_(pageCount) {
  ui_->setupUi(this);
  ApplyLayout();
  connect(ui_->btn_cancel, &QAbstractButton::clicked, this, [this] { EndDialog(kCancel); });
  connect(ui_->btn_close, &QAbstractButton::clicked, this, [this] { EndDialog(kCancel); });
  const std::vector<std::string> parts = SplitText(range, "-");
  // A range such as "5" or "" leaves both edits blank and connects no edit handlers, so OK stays
  // disabled.
  if (range.empty() || parts.size() < 2) {
    ui_->btn_ok->setEnabled(false);  // nothing to set
    return;
  }
  ui_->start_edit->setText(QString::fromStdString(parts[0]));
  ui_->end_edit->setText(QString::fromStdString(parts[1]));
  for (QLineEdit* edit : {ui_->start_edit, ui_->end_edit}) {
    connect(edit, &QLineEdit::textEdited, this,
            [this, edit](const QString& text) { OnEditChanged(edit, text); });
  }
  connect(ui_->btn_ok, &QAbstractButton::clicked, this, [this] {
    // range_ is filled only here, so after Cancel it stays empty.
    range_ = (ui_->start_edit->text() + u'-' + ui_->end_edit->text()).toStdString();
    EndDialog(kOk);
  });
}

CSetPageDlg::~CSetPageDlg() = default;

void CSetPageDlg::OnEditChanged(QLineEdit* changed, const QString& typed) {
  const QString t = PageDigits(typed);
  WriteBack(changed, t);
  if (t.isEmpty()) {
    ui_->btn_ok->setEnabled(false);
    return;
  }
  // More digits than an int holds are beyond any page count too.
  bool fits = false;
  const qlonglong n = t.toLongLong(&fits);
  // With pageCount_ 10, typing "25" leaves "10". A 20-digit string fails toLongLong and also
  // becomes "10".
  if (!fits || n > pageCount_) WriteBack(changed, QString::number(pageCount_));

  QLineEdit* other = changed == ui_->start_edit ? ui_->end_edit : ui_->start_edit;
  // An empty partner edit takes the changed edit's text, so both edits hold a number before they
  // are compared.
  if (other->text().isEmpty()) WriteBack(other, changed->text());
  // Compared as typed, before the clamping above.
  const QString s = changed == ui_->start_edit ? t : ui_->start_edit->text();
  const QString e = changed == ui_->end_edit ? t : ui_->end_edit->text();
  // If the start is changed to "8" while the end shows "5", then e=5 is below s=8 and the start is
  // rewritten to "5".
  if (e.toLongLong() < s.toLongLong()) WriteBack(ui_->start_edit, e);
  ui_->btn_ok->setEnabled(true);
}

}  // namespace texavo
