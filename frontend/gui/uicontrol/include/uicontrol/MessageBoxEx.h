#pragma once
// The skinned message box on the template "SYS_XML_MSGBOX": a caption, a
// warning icon, the text and one to three buttons by type. Without the
// toolkit's resources (RegisterSystemResources) the platform's message box is
// shown with the same text, caption and buttons.
#include <QString>
#include <QVector>
#include <memory>

#include "uicontrol/SHostWnd.h"

class QWidget;

namespace Ui {
class SYS_XML_MSGBOX;
}

namespace texavo {

// Results: the id of the pressed button.
enum MessageBoxId {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
  kIdClose = 8,  // the caption's close button and Escape
};

// Types: the low four bits of the type argument.
enum MessageBoxType : unsigned {
  kMbOk = 0,
  kMbOkCancel = 1,
  kMbAbortRetryIgnore = 2,
  kMbYesNoCancel = 3,
  kMbYesNo = 4,
  kMbRetryCancel = 5,
};

struct MessageBoxButton {
  int id;
  const char* key;  // name of the default text in the template: "ok", "cancel", ...
};

// The buttons of a type in order; types outside the table have one OK button.
QVector<MessageBoxButton> MessageBoxButtons(unsigned type);

// Shows a modal box over owner and returns the id of the pressed button.
// Empty button texts take the template's defaults; text and caption are
// translated (context "SYS_XML_MSGBOX") and an empty caption takes the
// template's title. scale is the owner's scale.
int ShowMessageBoxEx(QWidget* owner, const QString& text, const QString& caption, unsigned type,
                     int scale = 100, const QString& firstButton = {},
                     const QString& secondButton = {},
                     const QString& iconSkin = QStringLiteral("skin_warning"));

class SMessageBoxExImpl : public SHostDialog {
  Q_OBJECT

 public:
  struct Params {
    QString text;
    QString caption;
    unsigned type = kMbOk;
    int scale = 100;
    QString firstButton;
    QString secondButton;
    QString iconSkin = QStringLiteral("skin_warning");
  };

  explicit SMessageBoxExImpl(const Params& params, QWidget* owner = nullptr);
  ~SMessageBoxExImpl() override;

 protected:
  void reject() override { done(kIdClose); }

 private:
  void Init(const Params& params);
  std::unique_ptr<Ui::SYS_XML_MSGBOX> ui_;
};

}  // namespace texavo
