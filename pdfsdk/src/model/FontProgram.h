#pragma once
// What a font tells about itself: the flags MuPDF keeps from the font
// descriptor and, when the PDF embeds the font program, the family name,
// PANOSE and pitch the program records.
#include "Context.h"
#include "model/FontNames.h"

namespace PdfSdk::Model {

FontFacts ReadFontFacts(fz_context* ctx, fz_font* font);

}  // namespace PdfSdk::Model
