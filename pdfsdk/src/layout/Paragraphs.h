#pragma once
// Lines of one column (or one table cell), in reading order, grouped into
// paragraphs: joined text with its runs, alignment, indents, spacing, list
// markers and heading levels.
#include <string>
#include <vector>

#include "layout/Lines.h"

namespace PdfSdk::Layout {

struct Region {
  float x0 = 0, x1 = 0;
  float bodySize = 10;  // the document's body text size, for headings
  bool inCell = false;  // cells hold no headings
};

std::vector<Paragraph> BuildParagraphs(const std::vector<const Line*>& lines, const Region& region,
                                       const Model::Page& page);

// True when next reads on from p (p ends open, next starts like the rest of
// its sentence, in the same size).
bool Continues(const Paragraph& p, const Paragraph& next);
// Appends next to p as the same paragraph.
void ContinueParagraph(Paragraph& p, const Paragraph& next);

// The run style of a character.
TextStyle StyleOf(const LChar& c, const Model::Page& page);

// Recognises a list marker at the start of text ("• ", "3. ", "(b) ", "iv) ").
// Returns the number of bytes it takes including the blanks after it, 0 when
// there is none; fills info's kind, marker, format, prefix, suffix and value.
size_t ParseListMarker(const std::string& text, ListInfo& info);

// The value of a roman numeral in either case ("iv" -> 4), 0 when text has
// other letters.
int RomanValue(const std::string& text);

}  // namespace PdfSdk::Layout
