/*
 * Guesses which of TeX's font encodings a Type 3 font uses from which of its 256 glyph slots are
 * filled, then turns raw character codes into text through small per-encoding tables. The
 * constructor reads the font once, counting filled slots in a few telltale ranges and checking
 * whether every drawn glyph shares one width. Decode then consults only the table of the encoding
 * chosen there. LabelOnly is a separate test on a font's name and shares no state with the class.
 */
#include "model/BitmapFontText.h"

#include <array>
#include <cctype>
#include <cmath>

namespace PdfSdk::Model {
namespace {

// One table row: a raw code and the NUL-terminated UTF-32 text it stands for, which may be several
// characters, as ligatures are.
struct Entry {
  char32_t code;
  const char32_t* text;
};

// TeX's text encodings where they differ from ASCII and Latin-1. Accents
// that TeX places over letters are left out: they are not text of their own.
constexpr Entry kT1[] = {
    {0x0D, U"\u201A"}, {0x0E, U"\u2039"}, {0x0F, U"\u203A"}, {0x10, U"\u201C"}, {0x11, U"\u201D"},
    {0x12, U"\u201E"}, {0x13, U"\u00AB"}, {0x14, U"\u00BB"}, {0x15, U"\u2013"}, {0x16, U"\u2014"},
    {0x19, U"\u0131"}, {0x1A, U"\u0237"}, {0x1B, U"ff"},     {0x1C, U"fi"},     {0x1D, U"fl"},
    {0x1E, U"ffi"},    {0x1F, U"ffl"},    {0x7F, U"-"},      {0x80, U"\u0102"}, {0x81, U"\u0104"},
    {0x82, U"\u0106"}, {0x83, U"\u010C"}, {0x84, U"\u010E"}, {0x85, U"\u011A"}, {0x86, U"\u0118"},
    {0x87, U"\u011E"}, {0x88, U"\u0139"}, {0x89, U"\u013D"}, {0x8A, U"\u0141"}, {0x8B, U"\u0143"},
    {0x8C, U"\u0147"}, {0x8D, U"\u014A"}, {0x8E, U"\u0150"}, {0x8F, U"\u0154"}, {0x90, U"\u0158"},
    {0x91, U"\u015A"}, {0x92, U"\u0160"}, {0x93, U"\u015E"}, {0x94, U"\u0164"}, {0x95, U"\u0162"},
    {0x96, U"\u0170"}, {0x97, U"\u016E"}, {0x98, U"\u0178"}, {0x99, U"\u0179"}, {0x9A, U"\u017D"},
    {0x9B, U"\u017B"}, {0x9C, U"\u0132"}, {0x9D, U"\u0130"}, {0x9E, U"\u0111"}, {0x9F, U"\u00A7"},
    {0xA0, U"\u0103"}, {0xA1, U"\u0105"}, {0xA2, U"\u0107"}, {0xA3, U"\u010D"}, {0xA4, U"\u010F"},
    {0xA5, U"\u011B"}, {0xA6, U"\u0119"}, {0xA7, U"\u011F"}, {0xA8, U"\u013A"}, {0xA9, U"\u013E"},
    {0xAA, U"\u0142"}, {0xAB, U"\u0144"}, {0xAC, U"\u0148"}, {0xAD, U"\u014B"}, {0xAE, U"\u0151"},
    {0xAF, U"\u0155"}, {0xB0, U"\u0159"}, {0xB1, U"\u015B"}, {0xB2, U"\u0161"}, {0xB3, U"\u015F"},
    {0xB4, U"\u0165"}, {0xB5, U"\u0163"}, {0xB6, U"\u0171"}, {0xB7, U"\u016F"}, {0xB8, U"\u00FF"},
    {0xB9, U"\u017A"}, {0xBA, U"\u017E"}, {0xBB, U"\u017C"}, {0xBC, U"\u0133"}, {0xBD, U"\u00A1"},
    {0xBE, U"\u00BF"}, {0xBF, U"\u00A3"}, {0xD7, U"\u0152"}, {0xDF, U"SS"},     {0xF7, U"\u0153"},
    {0xFF, U"\u00DF"}};

// The Computer Modern layout; its typewriter faces keep ASCII where the
// text faces put quotes and dashes.
constexpr Entry kOt1[] = {
    {0x0B, U"ff"},     {0x0C, U"fi"},     {0x0D, U"fl"},     {0x0E, U"ffi"},    {0x0F, U"ffl"},
    {0x10, U"\u0131"}, {0x11, U"\u0237"}, {0x19, U"\u00DF"}, {0x1A, U"\u00E6"}, {0x1B, U"\u0153"},
    {0x1C, U"\u00F8"}, {0x1D, U"\u00C6"}, {0x1E, U"\u0152"}, {0x1F, U"\u00D8"}, {0x22, U"\u201D"},
    {0x5C, U"\u201C"}, {0x7B, U"\u2013"}, {0x7C, U"\u2014"}};
constexpr char32_t kOt1TypewriterFirst = 0x10;  // below: arrows and quotes of its own

// Text companion symbols, and the math symbol font's low codes (a list's
// bullet is one of them).
constexpr Entry kTs1[] = {
    {0x84, U"\u2020"}, {0x85, U"\u2021"}, {0x86, U"\u2016"}, {0x87, U"\u2030"}, {0x88, U"\u2022"},
    {0x89, U"\u2103"}, {0x97, U"\u2122"}, {0x9E, U"\u25E6"}, {0xB8, U"\u203B"}, {0xBB, U"\u221A"},
    {0xBF, U"\u20AC"}, {0xD6, U"\u00D7"}, {0xF6, U"\u00F7"}};
constexpr Entry kOms[] = {{0x00, U"\u2212"}, {0x01, U"\u00B7"}, {0x02, U"\u00D7"},
                          {0x03, U"\u2217"}, {0x04, U"\u00F7"}, {0x05, U"\u22C4"},
                          {0x06, U"\u00B1"}, {0x07, U"\u2213"}, {0x0E, U"\u25E6"},
                          {0x0F, U"\u2022"}, {0x14, U"\u2264"}, {0x15, U"\u2265"}};

// Linear scan in table order, and the first match wins. It returns nullptr when the code is
// absent, which Decode turns into an empty string.
template <size_t N>
const char32_t* Find(const Entry (&table)[N], char32_t code) {
  for (const Entry& e : table)
    if (e.code == code) return e.text;
  return nullptr;
}

bool IsLetter(int code) { return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'); }

}  // namespace

BitmapFontText::BitmapFontText(const fz_font* font) {
  // A null or non-Type-3 font keeps encoding None and fixedPitch false, so Decode returns empty
  // for every code.
  if (font == nullptr || font->t3procs == nullptr) return;
  // ot1 counts filled slots at OT1's ligature positions, and t1 counts a fixed set of
  // control-range slots taken as T1 evidence. letters, low and high count ASCII letters, codes
  // below 0x20 and codes from 0x80 up.
  int ot1 = 0, t1 = 0, letters = 0, low = 0, high = 0, glyphs = 0;
  float width = -1;
  bool sameWidth = true;
  for (int code = 0; code < 256; ++code) {
    if (font->t3procs[code] == nullptr) continue;
    ++glyphs;
    if (code >= 0x0B && code <= 0x0F) ++ot1;
    if (code == 0x10 || code == 0x11 || code == 0x15 || code == 0x16 ||
        (code >= 0x1B && code <= 0x1F))
      ++t1;
    letters += IsLetter(code) ? 1 : 0;
    low += code < 0x20 ? 1 : 0;
    high += code >= 0x80 ? 1 : 0;
    // A glyph without a positive width, or any glyph when the font has no widths array, still
    // counts in glyphs but not in the pitch test.
    const float w = font->t3widths != nullptr ? font->t3widths[code] : 0.f;
    if (w <= 0) continue;
    if (width < 0) width = w;
    // The first positive width is the reference, and each other width must lie within 1% of it.
    // With 500 first, 504 passes (off by 4, limit 5) and 506 clears sameWidth.
    sameWidth = sameWidth && std::fabs(w - width) <= 0.01f * width;
  }
  // At least three filled slots are needed, so a font of one or two glyphs is never fixed pitch.
  fixedPitch_ = sameWidth && width > 0 && glyphs >= 3;
  if (letters == 0) {
    // A symbol font: the text companion above 0x7F, the math symbols below.
    encoding_ = high > 0 ? Encoding::Ts1 : low > 0 ? Encoding::Oms : Encoding::None;
    return;
  }
  t1 += high;  // Computer Modern's own layout ends at 0x7F
  // A tie, including no votes at all, leaves None. Example: a letter font with glyphs at 0x0B to
  // 0x0F has ot1 = 5; with twelve glyphs above 0x7F, t1 is at least 12 and T1 wins.
  if (ot1 > t1) encoding_ = Encoding::Ot1;
  if (t1 > ot1) encoding_ = Encoding::T1;
}

std::u32string BitmapFontText::Decode(char32_t code) const {
  const char32_t* text = nullptr;
  switch (encoding_) {
    case Encoding::T1:
      text = Find(kT1, code);
      break;
    case Encoding::Ot1:
      // A proportional OT1 font uses its whole table, and a fixed-pitch one only codes 0x10 to
      // 0x1F. So in a fixed-pitch font, 0x5C or a ligature slot decodes to empty and the raw code
      // is its own text.
      if (!fixedPitch_ || (code >= kOt1TypewriterFirst && code < 0x20)) text = Find(kOt1, code);
      break;
    case Encoding::Ts1:
      text = Find(kTs1, code);
      break;
    case Encoding::Oms:
      text = Find(kOms, code);
      break;
    case Encoding::None:
      break;
  }
  return text != nullptr ? std::u32string(text) : std::u32string();
}

// A name is a label unless it holds three letters in a row, as isalpha counts them. "F29" never
// gets past a run of one, so it is a label. "CMR10" reaches three at 'R', so it is not.
bool LabelOnly(const std::string& name) {
  if (name.empty() || name == "Unnamed-T3") return true;
  int run = 0;
  for (char c : name) {
    run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run >= 3) return false;
  }
  return true;
}

}  // namespace PdfSdk::Model
