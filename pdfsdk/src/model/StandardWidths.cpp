/*
 * Gives the width of a text string in one of three standard families, using the Times, Helvetica
 * and Courier base-14 fonts. Each of the twelve faces is measured lazily, at most once per
 * process, over fixed character ranges. A string is measured by adding up the stored advances of
 * its characters, and the result is -1 as soon as any character is missing.
 */
#include "model/StandardWidths.h"

#include <array>
#include <mutex>
#include <unordered_map>

#include "Context.h"

namespace PdfSdk::Model {
namespace {

// Regular, bold, italic and bold italic of each family.
constexpr std::array<const char*, 12> kFaces = {
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique"};

// Families set with the widths of the face at that index in kFaces / 4.
int FamilyIndex(const std::string& family) {
  // Matching is exact and case-sensitive. Any family not listed gives -1.
  static const std::pair<const char*, int> kFamilies[] = {
      {"Times New Roman", 0}, {"Liberation Serif", 0}, {"Times", 0},     {"Nimbus Roman", 0},
      {"Arial", 1},           {"Liberation Sans", 1},  {"Helvetica", 1}, {"Nimbus Sans", 1},
      {"Courier New", 2},     {"Liberation Mono", 2},  {"Courier", 2},   {"Nimbus Mono PS", 2}};
  for (const auto& [name, index] : kFamilies)
    if (family == name) return index;
  return -1;
}

// The characters measured: Latin with its extensions, general punctuation,
// a few symbols and the Latin ligatures.
constexpr std::pair<char32_t, char32_t> kRanges[] = {
    {0x20, 0x250},    {0x2000, 0x2070}, {0x20AC, 0x20AD}, {0x2122, 0x2123},
    {0x2190, 0x2194}, {0x2212, 0x2213}, {0xFB00, 0xFB05}};

using Widths = std::unordered_map<char32_t, float>;

// Measures through the calling thread's context. On a MuPDF error the map is emptied, so every
// later lookup for that face misses and StandardAdvance returns -1.
Widths Measure(const char* name) {
  Widths out;
  fz_context* ctx = detail::ThreadContext();
  fz_font* font = nullptr;
  fz_var(font);
  fz_try(ctx) {
    font = fz_new_base14_font(ctx, name);
    for (const auto& [from, to] : kRanges)
      for (char32_t c = from; c < to; ++c) {
        const int glyph = fz_encode_character(ctx, font, static_cast<int>(c));
        // Glyph 0 means the font has no glyph for that code, so the character stays unmeasured,
        // except the space. Advances are in ems, at wmode 0.
        if (glyph > 0 || c == U' ') out[c] = fz_advance_glyph(ctx, font, glyph, 0);
      }
  }
  fz_always(ctx) { fz_drop_font(ctx, font); }
  fz_catch(ctx) { out.clear(); }
  return out;
}

// std::call_once makes concurrent first calls for the same face measure it once, and the others
// wait. After that the map is only read.
const Widths& Face(int index) {
  static std::array<Widths, kFaces.size()> widths;
  static std::array<std::once_flag, kFaces.size()> once;
  std::call_once(once[index], [index] { widths[index] = Measure(kFaces[index]); });
  return widths[index];
}

}  // namespace

float StandardAdvance(const std::string& family, bool bold, bool italic, const std::string& utf8) {
  const int f = FamilyIndex(family);
  if (f < 0) return -1;
  // Example: Arial bold italic gives 1*4+1+2 = 7, which is Helvetica-BoldOblique in kFaces.
  const Widths& widths = Face(f * 4 + (bold ? 1 : 0) + (italic ? 2 : 0));
  float sum = 0;
  for (size_t i = 0; i < utf8.size();) {
    int c = 0;
    // fz_chartorune decodes one UTF-8 sequence and returns its byte length, which moves i to the
    // next character. An empty string sums to 0.
    i += static_cast<size_t>(fz_chartorune(&c, utf8.c_str() + i));
    const auto w = widths.find(static_cast<char32_t>(c));
    if (w == widths.end()) return -1;
    sum += w->second;
  }
  return sum;
}

}  // namespace PdfSdk::Model
