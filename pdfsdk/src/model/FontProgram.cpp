#include "model/FontProgram.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdio>
#include <cstring>

#include "model/BitmapFontText.h"

namespace PdfSdk::Model {
namespace {

// Families of the fonts MuPDF brings along for the base fonts a PDF names
// without embedding them: their program speaks for MuPDF, not the document.
bool StandIn(const char* family) {
  for (const char* own :
       {"Nimbus Sans", "Nimbus Sans Narrow", "Nimbus Roman", "Nimbus Mono PS",
        "Standard Symbols PS", "Dingbats", "Droid Sans Fallback", "Droid Sans Fallback Full"})
    if (std::strcmp(family, own) == 0) return true;
  return false;
}

std::string Panose(const TT_OS2* os2) {
  if (os2 == nullptr || os2->version == 0xFFFF) return {};
  bool any = false;
  std::string hex;
  for (FT_Byte b : os2->panose) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", b);
    hex += buf;
    any = any || b != 0;
  }
  return any ? hex : std::string();  // all zero: "any", says nothing
}

}  // namespace

FontFacts ReadFontFacts(fz_context* ctx, fz_font* font) {
  FontFacts facts;
  if (font == nullptr) return facts;
  facts.name = detail::StripSubsetPrefix(fz_font_name(ctx, font));
  facts.bold = fz_font_is_bold(ctx, font) != 0;
  facts.italic = fz_font_is_italic(ctx, font) != 0;
  facts.monospace = fz_font_is_monospaced(ctx, font) != 0;
  facts.serif = fz_font_is_serif(ctx, font) != 0;
  if (font->t3procs != nullptr && LabelOnly(facts.name)) {
    // A bitmap font known by a label only: TeX's, nearly always, whose text
    // faces are serif.
    facts.name.clear();
    facts.monospace = BitmapFontText(font).fixedPitch();
    facts.serif = !facts.monospace;
    return facts;
  }
  const fz_font_flags_t* flags = fz_font_flags(font);
  auto* face = static_cast<FT_Face>(fz_font_ft_face(ctx, font));
  if (face == nullptr || flags == nullptr || flags->ft_substitute) return facts;
  fz_lock(ctx, FZ_LOCK_FREETYPE);
  if (face->family_name != nullptr && !StandIn(face->family_name)) {
    facts.programFamily = face->family_name;
    facts.panose = Panose(static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)));
    facts.monospace = facts.monospace || FT_IS_FIXED_WIDTH(face);
  }
  fz_unlock(ctx, FZ_LOCK_FREETYPE);
  return facts;
}

}  // namespace PdfSdk::Model
