/*
 * Draws a custom tooltip window and decides when it appears, in place of Qt's own tooltip.
 * SToolTipFactory filters every application event and swallows QEvent::ToolTip. On mouse events at
 * a window it finds the widget under the pointer that carries a tooltip, passes that widget to
 * UpdateTip, then hands the event to RelayEvent. RelayEvent arms showTimer_ while the pointer
 * rests inside area_; timerEvent then sizes and shows the tip and arms hideTimer_. Leaving the
 * area, a press, a release or the hide timer each end in HideTip, which clears area_ and text_ but
 * keeps identity_.
 */
#include "uicontrol/STipCtrlEx.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include "uicontrol/Scale.h"

namespace texavo {
namespace {

const QColor kBorder(0xdd, 0xdd, 0xdd);
const QColor kText(0x66, 0x66, 0x66);
constexpr int kCursorGap = 24;
constexpr int kFontPixels = 12;

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

// A top-level tooltip window that takes no focus and lets mouse events pass through, so it never
// takes input from the widget beneath it.
STipCtrlEx::STipCtrlEx()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setObjectName(QStringLiteral("texavo tooltip"));
  QFont font = QApplication::font();
  font.setPixelSize(kFontPixels);
  setFont(font);
}

STipCtrlEx::~STipCtrlEx() = default;

void STipCtrlEx::UpdateTip(const QObject* identity, const QRect& area, const QString& text,
                           int scale) {
  // Repeated moves over the same owner change nothing. HideTip keeps identity_, so after a hide
  // the tip stays down over that owner until the pointer reaches another owner or a spot without a
  // tooltip, where ClearTip resets identity_.
  if (identity == identity_) return;
  identity_ = identity;
  area_ = area;
  // Line breaks written as backslash-n in resources become real ones.
  text_ = text;
  text_.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  // Sizes are in dp and follow the screen through Qt, so the font stays 12dp;
  // the scale is kept for the skins of a future look.
  scale_ = scale;
  // A tip already showing is resized for the new text at its current position.
  if (isVisible()) ShowTip();
}

void STipCtrlEx::ClearTip() {
  identity_ = nullptr;
  HideTip();
}

void STipCtrlEx::RelayEvent(QEvent::Type type, const QPoint& globalPos) {
  switch (type) {
    case QEvent::MouseMove:
      if (area_.contains(globalPos)) {
        if (!isVisible() && !text_.isEmpty()) {
          // The timer restarts on every move, so the tip appears only after the pointer has rested
          // for kShowDelayMs.
          showTimer_.start(kShowDelayMs, this);
          // The position is set now because ShowTip takes pos() as the tip's top-left corner.
          move(globalPos + QPoint(0, kCursorGap));
        }
        return;
      }
      HideTip();
      return;
    case QEvent::MouseButtonDblClick:
      return;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
      HideTip();
      return;
    default:
      return;
  }
}

void STipCtrlEx::HideTip() {
  showTimer_.stop();
  hideTimer_.stop();
  hide();
  area_ = QRect();
  text_.clear();
}

void STipCtrlEx::ShowTip() {
  // The very tall box leaves the height free, so only kWrapWidth makes the text wrap; the frame
  // then adds kInset on all four sides.
  const QRect text = fontMetrics().boundingRect(QRect(0, 0, kWrapWidth, 100000), kTextFlags, text_);
  QRect frame(pos(), text.size().grownBy(QMargins(kInset, kInset, kInset, kInset)));
  QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect bounds = screen->geometry();
    // Right and bottom are pulled in first and left and top last, so a tip larger than the screen
    // keeps its top-left corner on screen.
    if (frame.right() > bounds.right()) frame.moveRight(bounds.right());
    if (frame.bottom() > bounds.bottom()) frame.moveBottom(bounds.bottom());
    if (frame.left() < bounds.left()) frame.moveLeft(bounds.left());
    if (frame.top() < bounds.top()) frame.moveTop(bounds.top());
  }
  setGeometry(frame);
  show();
  raise();
}

void STipCtrlEx::timerEvent(QTimerEvent* event) {
  if (event->timerId() == showTimer_.timerId()) {
    showTimer_.stop();
    ShowTip();
    hideTimer_.start(kHideDelayMs, this);
  } else if (event->timerId() == hideTimer_.timerId()) {
    HideTip();
  } else {
    QWidget::timerEvent(event);
  }
}

void STipCtrlEx::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(kBorder);
  // Shrinking by one pixel keeps the right and bottom edges of the one-pixel border inside the
  // widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setPen(kText);
  painter.drawText(rect().adjusted(kInset, kInset, -kInset, -kInset), kTextFlags, text_);
}

// One tip window serves the whole application, and the filter sees events sent to every object.
SToolTipFactory::SToolTipFactory() : tip_(new STipCtrlEx) { qApp->installEventFilter(this); }

SToolTipFactory::~SToolTipFactory() {
  // The filter is removed first so that no event reaches the deleted tip.
  qApp->removeEventFilter(this);
  delete tip_;
}

bool SToolTipFactory::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip:
      return true;  // Qt's own tooltip never shows
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      // Windows see every move; widgets only while tracking or pressed.
      if (!watched->isWindowType()) break;
      const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      if (event->type() == QEvent::MouseMove) {
        QWidget* owner = QApplication::widgetAt(global);
        // Climbs from the widget under the pointer towards its window and stops at the first
        // widget with a tooltip; the window's own tooltip is tested on the next line.
        while (owner != nullptr && owner->toolTip().isEmpty() && !owner->isWindow()) {
          owner = owner->parentWidget();
        }
        if (owner == nullptr || owner->toolTip().isEmpty()) {
          tip_->ClearTip();
          break;
        }
        tip_->UpdateTip(owner, QRect(owner->mapToGlobal(QPoint()), owner->size()), owner->toolTip(),
                        ScaleOf(owner));
      }
      tip_->RelayEvent(event->type(), global);
      break;
    }
    default:
      break;
  }
  // The base filter returns false, so mouse events still reach their targets.
  return QObject::eventFilter(watched, event);
}

}  // namespace texavo
