/*
 * Shows a message box whose buttons come from the low four bits of the type. With the toolkit's
 * resources registered it builds the skinned box from the SYS_XML_MSGBOX template, else a platform
 * QMessageBox with the same texts. Either way the result is the id of the clicked button, or
 * kIdClose when none was clicked. Empty button texts fall back to per-key defaults, and every text
 * is translated in the template's context.
 */
#include "uicontrol/MessageBoxEx.h"

#include <QMessageBox>
#include <QPushButton>

#include "ui_SYS_XML_MSGBOX.h"
#include "uicontrol/SButtonEx.h"
#include "uicontrol/UiResources.h"

namespace texavo {
namespace {

constexpr char kContext[] = "SYS_XML_MSGBOX";

QString Translated(const QString& text) { return TranslateResourceText(kContext, text); }

// The platform's box, when the toolkit's resources are not there.
int ShowPlatformBox(QWidget* owner, const SMessageBoxExImpl::Params& params) {
  QMessageBox box(owner);
  box.setIcon(QMessageBox::Warning);
  box.setWindowTitle(Translated(params.caption));
  box.setText(Translated(params.text));
  const QVector<MessageBoxButton> buttons = MessageBoxButtons(params.type);
  QVector<QAbstractButton*> made;
  for (int i = 0; i < buttons.size(); ++i) {
    // The same texts as the skinned box; only the look differs.
    QString text = i == 0 ? params.firstButton : (i == 1 ? params.secondButton : QString());
    // An empty text, which the third button always has, takes the built-in label of its key.
    if (text.isEmpty()) {
      static const QHash<QString, QString> kDefaults = {
          {"ok", "确定"}, {"cancel", "取消"}, {"abort", "中止"}, {"retry", "重试"},
          {"yes", "是"},  {"no", "否"},       {"ignore", "忽略"}};
      text = kDefaults.value(QString::fromLatin1(buttons[i].key));
    }
    // Every button has AcceptRole, so the result is read back from which button was clicked, not
    // from the role.
    made.push_back(box.addButton(Translated(text), QMessageBox::AcceptRole));
  }
  box.exec();
  const qsizetype index = made.indexOf(box.clickedButton());
  // Closing the box without a button leaves clickedButton null, so the index is -1 and the result
  // is kIdClose.
  return index < 0 ? kIdClose : buttons[index].id;
}

}  // namespace

QVector<MessageBoxButton> MessageBoxButtons(unsigned type) {
  // Only the low four bits choose the set; any value not listed gives a single OK button.
  switch (type & 0xF) {
    case kMbOkCancel:
      return {{kIdOk, "ok"}, {kIdCancel, "cancel"}};
    case kMbAbortRetryIgnore:
      return {{kIdAbort, "abort"}, {kIdRetry, "retry"}, {kIdIgnore, "ignore"}};
    case kMbYesNoCancel:
      return {{kIdYes, "yes"}, {kIdNo, "no"}, {kIdCancel, "cancel"}};
    case kMbYesNo:
      return {{kIdYes, "yes"}, {kIdNo, "no"}};
    case kMbRetryCancel:
      return {{kIdRetry, "retry"}, {kIdCancel, "cancel"}};
    default:
      return {{kIdOk, "ok"}};
  }
}

int ShowMessageBoxEx(QWidget* owner, const QString& text, const QString& caption, unsigned type,
                     int scale, const QString& firstButton, const QString& secondButton,
                     const QString& iconSkin) {
  SMessageBoxExImpl::Params params;
  params.text = text;
  params.caption = caption;
  params.type = type;
  params.scale = scale;
  params.firstButton = firstButton;
  params.secondButton = secondButton;
  params.iconSkin = iconSkin;
  if (!SystemResourcesRegistered()) return ShowPlatformBox(owner, params);
  SMessageBoxExImpl box(params, owner);
  return box.DoModal(owner);
}

SMessageBoxExImpl::SMessageBoxExImpl(const Params& params, QWidget* owner)
    : SHostDialog(owner), ui_(std::make_unique<Ui::SYS_XML_MSGBOX>()) {
  Init(params);
}

SMessageBoxExImpl::~SMessageBoxExImpl() = default;

void SMessageBoxExImpl::Init(const Params& params) {
  ui_->setupUi(this);
  // The template's size right after setup, before SetScale, is the lower bound used for the final
  // size at the end.
  const QSize minimum = size();
  SetScale(params.scale);

  // Buttons: as many as the type has, in the table's order.
  const QVector<MessageBoxButton> buttons = MessageBoxButtons(params.type);
  SButtonEx* const row[] = {ui_->button1st, ui_->button2nd, ui_->button3rd};
  for (int i = 0; i < 3; ++i) {
    SButtonEx* button = row[i];
    // Buttons past the type's count are hidden; for example kMbYesNo shows only button1st and
    // button2nd.
    button->setVisible(i < buttons.size());
    if (i >= buttons.size()) continue;
    QString text = i == 0 ? params.firstButton : (i == 1 ? params.secondButton : QString());
    if (text.isEmpty()) {
      // The template's default, translated with the template.
      text = property(QByteArray("buttonText_") + buttons[i].key).toString().trimmed();
    }
    button->setText(Translated(text));
    const int id = buttons[i].id;
    button->setProperty("id", id);
    // The id is captured by value, so each button ends the modal loop with its own result.
    connect(button, &QAbstractButton::clicked, this, [this, id] { done(id); });
  }
  connect(ui_->btn_close, &QAbstractButton::clicked, this, [this] { done(kIdClose); });

  // An empty caption keeps the template's title.
  if (!params.caption.isEmpty()) ui_->msgtitle->setText(Translated(params.caption));
  ui_->msgtext->setText(Translated(params.text));
  // A wrapping label would take its narrowest width; the text keeps one line
  // up to the widest the template allows.
  ui_->msgtext->ensurePolished();
  const int oneLine = ui_->msgtext->fontMetrics().horizontalAdvance(ui_->msgtext->text()) + 1;
  ui_->msgtext->setMinimumWidth(std::min(oneLine, ui_->msgtext->maximumWidth()));
  ui_->msgicon->setSkin(params.iconSkin);

  // At least the template's size; a long text makes the box taller.
  layout()->activate();
  const QSize needed = sizeHint().expandedTo(minimum);
  // A fixed size keeps the user from resizing the box.
  setFixedSize(needed);
  ApplyLayout();
}

}  // namespace texavo
