/*
 * Measures a UTF-8 string by decoding it rune by rune and summing each character's standard
 * advance. Blanks are measured as a space and summed apart from visible characters.
 */
#include "slides/FaceWidths.h"

#include "Context.h"
#include "model/StandardWidths.h"

namespace PdfSdk::Slides {
namespace {

bool Blank(int c) { return c <= 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000; }

}  // namespace

FaceWidths::Measure FaceWidths::Measured(const std::string& family, bool bold, bool italic,
                                         const std::string& utf8) {
  Measure m;
  for (const char* s = utf8.c_str(); *s != '\0';) {
    int c = 0;
    const int length = fz_chartorune(&c, s);
    const std::string character(s, static_cast<size_t>(length));
    s += length;
    if (c == '\t' || c == '\n' || c == 0xAD) continue;  // tabs go to stops; soft hyphens hide
    const bool blank = Blank(c);
    const float advance = Model::StandardAdvance(family, bold, italic, blank ? " " : character);
    // An unknown family or glyph returns early, with known still false and the sums only partly
    // filled.
    if (advance < 0) return m;
    (blank ? m.blanks : m.visible) += advance;
    ++(blank ? m.blankChars : m.visibleChars);
  }
  m.known = true;
  return m;
}

}  // namespace PdfSdk::Slides
