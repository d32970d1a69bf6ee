#include "slides/FaceWidths.h"

namespace PdfSdk::Slides {
namespace {

// Regular, bold, italic, bold italic of each family.
constexpr const char* kStandardFaces[] = {
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique"};

// 0 serif, 1 sans, 2 fixed pitch; -1 for families of other widths.
int FamilyIndex(const std::string& family) {
  static const std::pair<const char*, int> kFamilies[] = {
      {"Times New Roman", 0}, {"Liberation Serif", 0}, {"Times", 0},
      {"Arial", 1},           {"Liberation Sans", 1},  {"Helvetica", 1},
      {"Courier New", 2},     {"Liberation Mono", 2},  {"Courier", 2}};
  for (const auto& [name, index] : kFamilies)
    if (family == name) return index;
  return -1;
}

bool Blank(int c) { return c <= 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000; }

// The advance of character c in face (ems); negative when it has no glyph.
float Advance(fz_context* ctx, fz_font* face, int c) {
  float advance = -1;
  fz_var(advance);
  fz_try(ctx) {
    const int glyph = fz_encode_character(ctx, face, c);
    if (glyph > 0) advance = fz_advance_glyph(ctx, face, glyph, 0);
  }
  fz_catch(ctx) { advance = -1; }
  return advance;
}

}  // namespace

FaceWidths::~FaceWidths() {
  for (fz_font* face : faces_)
    if (face != nullptr) fz_drop_font(ctx_, face);
}

fz_font* FaceWidths::Face(int index) {
  if (tried_[index]) return faces_[index];
  tried_[index] = true;
  if (ctx_ == nullptr) ctx_ = detail::ThreadContext();
  fz_try(ctx_) { faces_[index] = fz_new_base14_font(ctx_, kStandardFaces[index]); }
  fz_catch(ctx_) { faces_[index] = nullptr; }
  return faces_[index];
}

FaceWidths::Measure FaceWidths::Measured(const std::string& family, bool bold, bool italic,
                                         const std::string& utf8) {
  Measure m;
  const int f = FamilyIndex(family);
  if (f < 0) return m;
  fz_font* face = Face(f * 4 + (bold ? 1 : 0) + (italic ? 2 : 0));
  if (face == nullptr) return m;
  for (const char* s = utf8.c_str(); *s != '\0';) {
    int c = 0;
    s += fz_chartorune(&c, s);
    if (c == '\t' || c == '\n' || c == 0xAD) continue;  // tabs go to stops; soft hyphens hide
    const bool blank = Blank(c);
    const float advance = Advance(ctx_, face, blank ? ' ' : c);
    if (advance < 0) return m;
    (blank ? m.blanks : m.visible) += advance;
    ++(blank ? m.blankChars : m.visibleChars);
  }
  m.known = true;
  return m;
}

}  // namespace PdfSdk::Slides
