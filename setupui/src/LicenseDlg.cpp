/*
 * Shows the licence text from the Qt resources in a dialog that either button closes.
 */
#include "LicenseDlg.h"

#include <QFile>

#include "ui_XML_LICENSE.h"

namespace setupui {

CLicenseDlg::CLicenseDlg(QWidget* owner)
    : SHostDialog(owner), ui_(std::make_unique<Ui::XML_LICENSE>()) {
  ui_->setupUi(this);
  ApplyLayout();
  QFile text(QStringLiteral(":/setup/LICENSE"));
  // When the resource cannot be opened the text field keeps what the layout gave it.
  if (text.open(QIODevice::ReadOnly)) ui_->edit->setPlainText(QString::fromUtf8(text.readAll()));
  connect(ui_->btn_ok, &QAbstractButton::clicked, this, &QDialog::accept);
  connect(ui_->btn_close, &QAbstractButton::clicked, this, &QDialog::reject);
}

CLicenseDlg::~CLicenseDlg() = default;

}  // namespace setupui
