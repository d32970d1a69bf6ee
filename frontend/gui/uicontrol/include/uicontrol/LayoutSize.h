#pragma once
// Sizes and positions as layouts and XML resources write them. A layout size is
// a whole number of device-independent pixels ("12" or "12dp"); Qt's logical
// pixels are device-independent, so a layout size is used as it stands and the
// screen's scale is applied by Qt.
#include <QMargins>
#include <QPoint>
#include <QString>

namespace texavo {

// "12", "12dp", "-38dp". False for anything else.
bool ParseLayoutSize(QStringView text, int* dp);

// Two layout sizes separated by a comma: "75dp,41dp".
bool ParseLayoutSizePair(QStringView text, QPoint* dp);

// Two integers "%d,%d".
bool ParseIntPair(QStringView text, QPoint* value);

// One to four layout sizes: "7" (all sides), "l,t,r,b"; two give horizontal,vertical.
bool ParseMargins(QStringView text, QMargins* dp);

// An integer written in decimal or, with "0x", hexadecimal; false otherwise.
bool ParseInteger(QStringView text, long long* value);

}  // namespace texavo
