#pragma once
// Font names as a PDF gives them ("ABCDEF+Arial-BoldMT", "TimesNewRomanPSMT")
// turned into a family, style and class a word processor understands.
#include <string>

#include "pdfsdk/PageModel.h"

namespace PdfSdk::Model {

// What the PDF and the embedded font program say about one font.
struct FontFacts {
  std::string name;           // PostScript name, subset prefix stripped
  std::string programFamily;  // family the embedded program gives itself, "" when none
  std::string panose;         // PANOSE from the program, 20 hex digits, "" when none
  // Flags of the font descriptor and the program; completed from the name.
  bool bold = false;
  bool italic = false;
  bool monospace = false;
  bool serif = false;
};

// The family is, in this order: the desktop family a well-known TeX or
// PostScript family stands for; the family the font program names; the
// PostScript name without its style part (never split into words).
Font DescribeFont(const FontFacts& facts);
Font DescribeFont(const std::string& name, bool bold, bool italic, bool monospace, bool serif);

// PANOSE of a typical family of the class (Times New Roman, Arial, Courier
// New, Symbol), for fonts whose program gives none.
const char* ClassPanose(FontClass fontClass);

}  // namespace PdfSdk::Model
