/*
 * A progress bar drawn from two SkinPool skins, the background over the whole rect and the
 * position skin over a left part proportional to the value; with neither skin it falls back to
 * QProgressBar's own painting.
 */
#include "uicontrol/SProgress.h"

#include <QPainter>

#include "uicontrol/SkinPool.h"

namespace texavo {

SProgress::SProgress(QWidget* parent) : QProgressBar(parent) { setTextVisible(false); }

void SProgress::setBkgndSkin(const QString& skin) {
  bkgndSkin_ = skin;
  update();
}

void SProgress::setPosSkin(const QString& skin) {
  posSkin_ = skin;
  update();
}

void SProgress::paintEvent(QPaintEvent* event) {
  if (bkgndSkin_.isEmpty() && posSkin_.isEmpty()) {
    QProgressBar::paintEvent(event);
    return;
  }
  QPainter painter(this);
  SkinPool& pool = SkinPool::Instance();
  if (!bkgndSkin_.isEmpty()) pool.Draw(&painter, bkgndSkin_, 0, rect());
  // The range is widened to long long before subtracting, since maximum minus minimum can exceed
  // int.
  const long long range = static_cast<long long>(maximum()) - minimum();
  if (range <= 0 || posSkin_.isEmpty() || value() <= minimum()) return;
  // For example, minimum 0, maximum 200, value 50 and width 120 give 50 × 120 / 200 = 30 pixels
  // filled.
  const int done = static_cast<int>((value() - minimum()) * width() / range);
  pool.Draw(&painter, posSkin_, 0, QRect(0, 0, std::min(done, width()), height()));
}

}  // namespace texavo
