#pragma once
// The program's tooltip: shown 500 ms after the mouse rests inside a tip's
// area, hidden after 5000 ms, by a click or when the mouse leaves the area.
// A tip text may write a line break as the two characters backslash and n.
// The tip is kept inside the screen and never takes the focus.
//
// SToolTipFactory installs one STipCtrlEx for the whole application: every
// widget's toolTip() is shown through it instead of Qt's own tooltip.
#include <QBasicTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace texavo {

class STipCtrlEx : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kShowDelayMs = 500;
  static constexpr int kHideDelayMs = 5000;
  static constexpr int kWrapWidth = 500;
  static constexpr int kInset = 6;

  STipCtrlEx();
  ~STipCtrlEx() override;

  // A new tip (identity, its area in screen coordinates, text, scale). The
  // same identity as the current one changes nothing.
  void UpdateTip(const QObject* identity, const QRect& area, const QString& text, int scale);
  // Forgets the current tip and hides it.
  void ClearTip();
  // Mouse events: QEvent::MouseMove at globalPos, or a button event type.
  void RelayEvent(QEvent::Type type, const QPoint& globalPos);

  // The text as shown (line breaks made real).
  QString Text() const { return text_; }
  const QObject* CurrentTip() const { return identity_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void ShowTip();
  void HideTip();

  const QObject* identity_ = nullptr;
  QRect area_;
  QString text_;
  int scale_ = 100;
  QBasicTimer showTimer_;
  QBasicTimer hideTimer_;
};

class SToolTipFactory : public QObject {
  Q_OBJECT

 public:
  // Takes over the tooltips of the running application.
  SToolTipFactory();
  ~SToolTipFactory() override;

  STipCtrlEx* Tip() const { return tip_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  STipCtrlEx* tip_;
};

}  // namespace texavo
