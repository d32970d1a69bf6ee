/*
 * Frameless, translucent top-level windows and dialogs that paint an optional shadow skin, derive
 * a display scale from the screen's pixel ratio, and let a caption band drag the window. SHostBase
 * is a template over QWidget and QDialog, instantiated here for both; SHostWnd and SHostDialog
 * only choose the window flags. ApplyLayout copies dynamic properties into the fields that
 * paintEvent and mousePressEvent read, so those properties must be set before it runs. The first
 * show hooks the native window's screenChanged signal, and every show re-evaluates the scale.
 */
#include "uicontrol/SHostWnd.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVariant>
#include <QWindow>

#include "uicontrol/LayoutSize.h"
#include "uicontrol/Scale.h"
#include "uicontrol/SkinPool.h"

namespace texavo {
namespace {

// An unset property gives 0, and a string that ParseLayoutSize rejects also gives 0. Any other
// value goes through QVariant::toInt, so the integer 8 gives 8 and a value that cannot convert
// gives 0.
int LayoutSizeProperty(const QObject* object, const char* name) {
  const QVariant value = object->property(name);
  if (!value.isValid()) return 0;
  int dp = 0;
  if (value.typeId() == QMetaType::QString) return ParseLayoutSize(value.toString(), &dp) ? dp : 0;
  return value.toInt();
}

}  // namespace

template <typename Base>
SHostBase<Base>::SHostBase(QWidget* parent, Qt::WindowFlags flags) : Base(parent, flags) {
  // Lets the transparent margins of the shadow skin show what lies behind the window.
  this->setAttribute(Qt::WA_TranslucentBackground);
  // Starts from the ratio seen at construction; FollowScreen corrects it once the window is shown
  // on its real screen.
  scale_ = ScaleForRatio(this->devicePixelRatioF());
  SetWindowScale(this, scale_);
}

template <typename Base>
void SHostBase<Base>::ApplyLayout() {
  shadowSkin_ = this->property("shadowSkin").toString();
  shadowPadding_ = LayoutSizeProperty(this, "shadowPadding");
  captionHeight_ = LayoutSizeProperty(this, "captionHeight");
  const QVariant resizable = this->property("resizable");
  // Unless "resizable" is present and true, the window is locked to the size it has at the time of
  // this call.
  if (!resizable.isValid() || !resizable.toBool()) this->setFixedSize(this->size());
}

template <typename Base>
void SHostBase<Base>::SetScale(int scale) {
  // Rejected scales and repeats of the current scale return early, so OnScaleChanged runs only on
  // a real change.
  if (!IsAppliedScale(scale) || scale == scale_) return;
  scale_ = scale;
  SetWindowScale(this, scale);
  OnScaleChanged(scale);
  this->update();
}

template <typename Base>
void SHostBase<Base>::CenterWindow(QWidget* owner) {
  QRect area;
  // Centers over the owner's top-level frame when the owner is visible, else over the available
  // area of this window's screen, else over the primary screen's.
  if (owner != nullptr && owner->isVisible()) {
    area = owner->window()->frameGeometry();
  } else if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  // With no usable area, the position is left unchanged.
  if (area.isEmpty()) return;
  QRect frame(QPoint(), this->size());
  frame.moveCenter(area.center());
  this->move(frame.topLeft());
}

template <typename Base>
void SHostBase<Base>::BringToFront() {
  // showNormal comes first so that a minimised window is restored before it is raised and
  // activated.
  this->showNormal();
  this->raise();
  this->activateWindow();
}

template <typename Base>
void SHostBase<Base>::FollowScreen() {
  // Re-derives the scale from the ratio of the screen the window is on now; SetScale drops the
  // result when it is unchanged.
  SetScale(ScaleForRatio(this->devicePixelRatioF(), scale_));
}

template <typename Base>
void SHostBase<Base>::showEvent(QShowEvent* event) {
  Base::showEvent(event);
  // windowHandle exists once the native window is created. screenHooked_ keeps repeated shows from
  // adding the connection again, and passing this as the context drops the connection when the
  // widget goes.
  if (!screenHooked_ && this->windowHandle() != nullptr) {
    screenHooked_ = true;
    QObject::connect(this->windowHandle(), &QWindow::screenChanged, this,
                     [this](QScreen*) { FollowScreen(); });
  }
  FollowScreen();
}

template <typename Base>
void SHostBase<Base>::paintEvent(QPaintEvent* event) {
  if (!shadowSkin_.isEmpty()) {
    QPainter painter(this);
    // Draws frame 0 of the shadow skin across the whole window before the base class paints, so
    // the base content lands on top of it.
    SkinPool::Instance().Draw(&painter, shadowSkin_, 0, this->rect());
  }
  Base::paintEvent(event);
}

// Presses that no child took arrive here; those on the caption move the window.
template <typename Base>
void SHostBase<Base>::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // The caption band lies in widget coordinates below the shadow padding; with shadowPadding_ 8
  // and captionHeight_ 30, rows 8 through 37 count.
  const bool onCaption = pos.y() >= shadowPadding_ && pos.y() < shadowPadding_ + captionHeight_;
  if (event->button() != Qt::LeftButton || !onCaption) {
    Base::mousePressEvent(event);
    return;
  }
  event->accept();
  // The platform's own move is used when it accepts. Otherwise a manual drag starts, keeping the
  // press point's offset from the frame's top-left so the window holds the same grab point.
  if (this->windowHandle() != nullptr && this->windowHandle()->startSystemMove()) return;
  dragging_ = true;
  dragOffset_ = event->globalPosition().toPoint() - this->frameGeometry().topLeft();
}

template <typename Base>
void SHostBase<Base>::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    // Moves the frame so the grab point stays under the cursor.
    this->move(event->globalPosition().toPoint() - dragOffset_);
    event->accept();
    return;
  }
  Base::mouseMoveEvent(event);
}

template <typename Base>
void SHostBase<Base>::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left-button release ends a manual drag; other releases go to the base class.
  if (dragging_ && event->button() == Qt::LeftButton) {
    dragging_ = false;
    event->accept();
    return;
  }
  Base::mouseReleaseEvent(event);
}

// Explicit instantiations let this file supply the template's definitions for both bases.
template class SHostBase<QWidget>;
template class SHostBase<QDialog>;

SHostWnd::SHostWnd(QWidget* parent)
    : SHostBase<QWidget>(parent, Qt::Window | Qt::FramelessWindowHint) {}

SHostDialog::SHostDialog(QWidget* parent)
    : SHostBase<QDialog>(parent, Qt::Dialog | Qt::FramelessWindowHint) {}

// An unparented dialog is given the owner as its parent. Passing windowFlags() keeps the frameless
// dialog flags, which a plain setParent would reset. It then centers on the owner and returns
// exec()'s result code.
int SHostDialog::DoModal(QWidget* owner) {
  if (owner != nullptr && parentWidget() == nullptr) {
    setParent(owner, windowFlags());
  }
  CenterWindow(owner);
  return exec();
}

}  // namespace texavo
