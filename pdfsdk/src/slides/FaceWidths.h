#pragma once
// How wide text comes out in the three desktop families whose widths every
// presentation program shares (Times New Roman, Arial, Courier New and their
// metric twins): the engine's standard PDF faces carry the same widths.
#include <string>

namespace PdfSdk::Slides {

class FaceWidths {
 public:
  // What utf8 takes set in family, in ems: its visible characters and its
  // blanks apart. known is false when the family's widths are unknown or a
  // character has no glyph there.
  struct Measure {
    bool known = false;
    float visible = 0, blanks = 0;  // ems
    int visibleChars = 0, blankChars = 0;
  };
  Measure Measured(const std::string& family, bool bold, bool italic, const std::string& utf8);
};

}  // namespace PdfSdk::Slides
