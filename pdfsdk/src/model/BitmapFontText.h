#pragma once
// The text of Type 3 fonts that name their glyphs by number only ("a28"), as
// TeX documents set in bitmap fonts have them. MuPDF can only pass such
// characters on as their raw codes, which are positions in one of TeX's font
// encodings: ligatures, quotes and dashes sit on control codes, a bullet on
// 0x88. The encoding is guessed from the glyphs the font holds.
#include <string>

#include "Context.h"

namespace PdfSdk::Model {

class BitmapFontText {
 public:
  enum class Encoding { None, Ot1, T1, Ts1, Oms };

  // font may be any font; only Type 3 fonts get an encoding.
  explicit BitmapFontText(const fz_font* font);

  Encoding encoding() const { return encoding_; }
  bool fixedPitch() const { return fixedPitch_; }

  // The text MuPDF's code stands for; empty when the code is its own text.
  std::u32string Decode(char32_t code) const;

 private:
  Encoding encoding_ = Encoding::None;
  bool fixedPitch_ = false;
};

// Whether a Type 3 font's name is a label of the file ("F29", "R12",
// MuPDF's "Unnamed-T3") rather than a family.
bool LabelOnly(const std::string& name);

}  // namespace PdfSdk::Model
