#pragma once
// Contents, index and list-of-figures lines: an entry, a leader (dots,
// dashes, underscores or a wide gap) and a page number on one baseline. Each
// becomes one line whose leader is a tab character reaching a right tab stop
// where the number ends, so a word processor draws the same line and the
// entries never run together.
#include <vector>

#include "layout/Lines.h"

namespace PdfSdk::Layout {

// Joins the pieces of such lines and marks them (Line::tabs). A wide gap
// counts as a leader only beside dotted entries or in a run of entries
// whose numbers stand right-aligned and rise down the page.
void JoinLeaderLines(std::vector<Line>& lines, const Model::Page& page);

// True for a line that ends in a page number at a right tab stop.
bool IsLeaderLine(const Line& line);

// True when line a is the first line of an entry whose title wraps onto b,
// the line with the page number: they make one paragraph.
bool WrapsInto(const Line& a, const Line& b);

}  // namespace PdfSdk::Layout
