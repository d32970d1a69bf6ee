/*
 * Parses the texts of layout attributes: signed integers in decimal or 0x hex, sizes in dp with an
 * optional "dp" suffix, comma pairs, and margins of one, two or four parts. Each public parser
 * returns false on bad text and then leaves its output unchanged.
 */
#include "uicontrol/LayoutSize.h"

#include <QList>

namespace texavo {

bool ParseInteger(QStringView text, long long* value) {
  text = text.trimmed();
  bool negative = false;
  if (text.startsWith(u'-') || text.startsWith(u'+')) {
    negative = text.startsWith(u'-');
    text = text.mid(1);
  }
  // Only one sign is allowed: "+-5", "--5" and a bare sign are refused here.
  if (text.isEmpty() || text.startsWith(u'-') || text.startsWith(u'+')) return false;
  bool ok = false;
  long long parsed = 0;
  if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
    parsed = text.mid(2).toLongLong(&ok, 16);
  } else {
    parsed = text.toLongLong(&ok, 10);
  }
  if (!ok) return false;
  *value = negative ? -parsed : parsed;
  return true;
}

bool ParseLayoutSize(QStringView text, int* dp) {
  text = text.trimmed();
  if (text.endsWith(u"dp", Qt::CaseInsensitive)) text.chop(2);
  // Text beginning with 0x is refused as a size, and the range check keeps the value within
  // ±100000, so the cast to int below cannot overflow.
  if (text.isEmpty() || text.startsWith(u"0x", Qt::CaseInsensitive)) return false;
  long long value = 0;
  if (!ParseInteger(text, &value) || value < -100000 || value > 100000) return false;
  *dp = static_cast<int>(value);
  return true;
}

namespace {

template <typename Parse>
bool ParseTwo(QStringView text, QPoint* out, Parse parse) {
  const QList<QStringView> parts = text.split(u',');
  if (parts.size() != 2) return false;
  int x = 0;
  int y = 0;
  if (!parse(parts[0], &x) || !parse(parts[1], &y)) return false;
  *out = QPoint(x, y);
  return true;
}

// Plain integers, used for offsets: no dp suffix, decimal only.
bool ParsePlainInt(QStringView text, int* value) {
  bool ok = false;
  *value = text.trimmed().toInt(&ok);
  return ok;
}

}  // namespace

bool ParseLayoutSizePair(QStringView text, QPoint* dp) {
  return ParseTwo(text, dp, ParseLayoutSize);
}

bool ParseIntPair(QStringView text, QPoint* value) { return ParseTwo(text, value, ParsePlainInt); }

bool ParseMargins(QStringView text, QMargins* dp) {
  const QList<QStringView> parts = text.split(u',');
  int v[4] = {};
  // Three parts, or more than four, are refused. Two parts mean left/right, then top/bottom: "4,2"
  // gives left 4, top 2, right 4, bottom 2.
  if (parts.size() > 4 || parts.size() == 3) return false;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (!ParseLayoutSize(parts[i], &v[i])) return false;
  }
  switch (parts.size()) {
    case 1:
      *dp = QMargins(v[0], v[0], v[0], v[0]);
      return true;
    case 2:
      *dp = QMargins(v[0], v[1], v[0], v[1]);
      return true;
    default:
      *dp = QMargins(v[0], v[1], v[2], v[3]);
      return true;
  }
}

}  // namespace texavo
