#pragma once
// A short notice on the layout "XML_TOAST": shown centred over its owner for
// two seconds, then it closes and deletes itself. Its width follows the text
// up to 500dp; longer texts wrap.
#include <QBasicTimer>
#include <QPointer>

#include "uicontrol/SHostWnd.h"

namespace Ui {
class XML_TOAST;
}

namespace texavo {

class SToastImpl : public SHostWnd {
  Q_OBJECT

 public:
  static constexpr int kSeconds = 2;
  static constexpr int kMinWidth = 187;
  static constexpr int kMaxWidth = 500;
  static constexpr int kMinHeight = 50;
  static constexpr int kTextMargin = 20;  // around the text, both sides together

  // Shows text (translated) over owner; returns the toast, which deletes itself.
  static SToastImpl* Show(QWidget* owner, const QString& text, int scale = 100);

  ~SToastImpl() override;

  int SecondsLeft() const { return secondsLeft_; }
  QString Text() const;

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  SToastImpl(QWidget* owner, const QString& text, int scale);

  std::unique_ptr<Ui::XML_TOAST> ui_;
  QPointer<QWidget> owner_;
  QBasicTimer timer_;
  int secondsLeft_ = kSeconds;
};

}  // namespace texavo
