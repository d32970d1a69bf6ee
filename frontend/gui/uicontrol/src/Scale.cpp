/*
 * Chooses the interface scale of a window in percent. A scale stored on the window by
 * SetWindowScale wins; otherwise the device pixel ratio is rounded down to a known step. Only 100,
 * 150 and 200 are ever stored, or taken from a ratio.
 */
#include "uicontrol/Scale.h"

#include <QVariant>
#include <QWidget>
#include <cmath>

namespace texavo {
namespace {

constexpr char kScaleProperty[] = "texavoScale";

}  // namespace

int NormalizeScale(int percent) {
  static constexpr int kSteps[] = {300, 250, 200, 150, 125};
  for (int step : kSteps) {
    if (percent >= step) return step;
  }
  return 100;
}

bool IsAppliedScale(int scale) { return scale == 100 || scale == 150 || scale == 200; }

int ScaleForRatio(qreal devicePixelRatio, int current) {
  const int normalized = NormalizeScale(static_cast<int>(std::lround(devicePixelRatio * 100)));
  // For example, a ratio of 1.8 gives 180, which rounds down to 150 and is applied. A ratio of
  // 1.25 gives 125, which is not an applied scale, so current is returned.
  return IsAppliedScale(normalized) ? normalized : current;
}

int ScaleOf(const QWidget* widget) {
  if (widget == nullptr) return 100;
  const QWidget* window = widget->window();
  const QVariant applied = window->property(kScaleProperty);
  if (applied.isValid()) return applied.toInt();
  return ScaleForRatio(window->devicePixelRatioF());
}

void SetWindowScale(QWidget* window, int scale) {
  if (window != nullptr && IsAppliedScale(scale)) window->setProperty(kScaleProperty, scale);
}

}  // namespace texavo
