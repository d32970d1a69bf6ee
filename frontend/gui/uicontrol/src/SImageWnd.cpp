/*
 * Shows one frame of a SkinPool skin, chosen by setIconIndex and stretched over the widget; its
 * size hint is the skin's frame size, or zero when that size is empty.
 */
#include "uicontrol/SImageWnd.h"

#include <QPainter>

#include "uicontrol/SkinPool.h"

namespace texavo {

SImageWnd::SImageWnd(QWidget* parent) : QWidget(parent) {}

void SImageWnd::setSkin(const QString& skin) {
  skin_ = skin;
  // The size hint depends on the skin, so layouts are told to ask again.
  updateGeometry();
  update();
}

void SImageWnd::setIconIndex(int frame) {
  frame_ = frame;
  update();
}

QSize SImageWnd::sizeHint() const {
  const QSize size = SkinPool::Instance().FrameSize(skin_);
  return size.isEmpty() ? QSize(0, 0) : size;
}

void SImageWnd::paintEvent(QPaintEvent*) {
  if (skin_.isEmpty()) return;
  QPainter painter(this);
  SkinPool::Instance().Draw(&painter, skin_, frame_, rect());
}

}  // namespace texavo
