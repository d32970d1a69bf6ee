#pragma once
// Code listings: lines set wholly in a monospaced font, one under the other,
// keep their line breaks and leading blanks. They are never joined into
// running text, never mended at a hyphen, never taken for table cells.
#include <vector>

#include "layout/Lines.h"

namespace PdfSdk::Layout {

struct Listing {
  Paragraph paragraph;  // preformatted; indents are set where it is placed
};

// True when every character of the line is set in a monospaced font.
bool Monospaced(const Line& l);

// A line of a code box: monospaced but for a few marks in another face (an
// arrow that says the line goes on below), or such a mark alone.
bool CodeBoxLine(const Line& l);

// The listings among lines (taken out of lines). bodySize: the document's
// body text size; larger monospaced lines are headings, not code. areas:
// when given, only lines inside one of them count (code boxes), and no
// listing reaches from one area into another.
std::vector<Listing> FindListings(const Model::Page& page, std::vector<Line>& lines, float bodySize,
                                  const std::vector<Rect>& areas = {});

}  // namespace PdfSdk::Layout
