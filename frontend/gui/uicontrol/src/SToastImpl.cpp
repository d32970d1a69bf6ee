/*
 * Shows a frameless, non-activating message window centred on its owner and closes it after a
 * countdown. Show allocates the toast with new, and WA_DeleteOnClose frees it on close, so the
 * returned pointer is not valid once the toast has closed. The window is sized to its text, laid
 * out and centred. A one-second timer then counts secondsLeft_ down to zero.
 */
#include "uicontrol/SToastImpl.h"

#include <QTimerEvent>

#include "ui_XML_TOAST.h"
#include "uicontrol/UiResources.h"

namespace texavo {

SToastImpl* SToastImpl::Show(QWidget* owner, const QString& text, int scale) {
  return new SToastImpl(owner, text, scale);
}

SToastImpl::SToastImpl(QWidget* owner, const QString& text, int scale)
    : ui_(std::make_unique<Ui::XML_TOAST>()), owner_(owner) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose);
  ui_->setupUi(this);
  SetScale(scale);
  ui_->toast_text->setText(TranslateResourceText(QStringLiteral("XML_TOAST"), text));

  // As wide as the text on one line, up to the widest toast; the text wraps
  // inside that.
  ui_->toast_text->ensurePolished();
  const QFontMetrics metrics = ui_->toast_text->fontMetrics();
  const QString shown = ui_->toast_text->text();
  const int width =
      std::clamp(metrics.horizontalAdvance(shown) + kTextMargin, kMinWidth, kMaxWidth);
  const QRect wrapped = metrics.boundingRect(QRect(0, 0, width - kTextMargin, 100000),
                                             Qt::AlignCenter | Qt::TextWordWrap, shown);
  const int height = std::max(wrapped.height() + kTextMargin, kMinHeight);
  setFixedSize(width, height);
  ApplyLayout();
  CenterWindow(owner);
  timer_.start(1000, this);
  show();
}

SToastImpl::~SToastImpl() = default;

QString SToastImpl::Text() const { return ui_->toast_text->text(); }

void SToastImpl::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) {
    SHostWnd::timerEvent(event);
    return;
  }
  // Each tick takes off one second; the toast closes on the tick that reaches zero.
  if (--secondsLeft_ > 0) return;
  timer_.stop();
  close();
}

}  // namespace texavo
