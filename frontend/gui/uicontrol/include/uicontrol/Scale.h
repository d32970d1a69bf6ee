#pragma once
// The scale of a window in percent. Qt lays windows out in device-independent
// pixels and multiplies by the screen's device pixel ratio; the scale in
// percent chooses the skin images and is handed to menus, boxes and dialogs
// so that they match the window that opens them.
#include <QtGlobal>

class QWidget;

namespace texavo {

// The largest of 100, 125, 150, 200, 250, 300 not above percent (100 below 125).
int NormalizeScale(int percent);

// Only these scales are ever applied to a window; others leave it unchanged.
bool IsAppliedScale(int scale);

// The scale a window takes on a screen with this device pixel ratio, starting
// from current: the normalised ratio when it can be applied, else current.
int ScaleForRatio(qreal devicePixelRatio, int current = 100);

// The scale of the widget's window: the one its host window applied (see
// SHostWnd), else the one its screen gives.
int ScaleOf(const QWidget* widget);

// Records scale as the applied scale of window (a top-level widget).
void SetWindowScale(QWidget* window, int scale);

}  // namespace texavo
