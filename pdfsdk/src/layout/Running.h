#pragma once
// Running headers and footers as a word processor keeps them: the pieces of
// one baseline ("Title" at the left, "12" at the right) are one paragraph
// whose tab stops stand where the pieces stood, and the page number is a
// field, so every page shows its own.
#include <string>
#include <vector>

#include "layout/Layout.h"

namespace PdfSdk::Layout {

// Where a header or footer piece shows the page number.
struct PageNumberText {
  size_t begin = 0, end = 0;  // bytes of the number
  int value = 0;
  NumberStyle style = NumberStyle::Arabic;
  size_t totalBegin = 0, totalEnd = 0;  // the number of pages ("3 of 20"); empty when none
};

// True when the whole piece is a page number: "12", "iv", "- 3 -", "[7]",
// "Page 3", "Page 3 of 20", "3 / 20", "第 3 页"; not "Chapter 3".
bool FindPageNumber(const std::string& text, PageNumberText& out);

// Marks the page numbers in the paragraphs of a header or footer (one per
// piece) as fields; the first sets the layout's printed number.
void MarkPageNumbers(std::vector<Paragraph>& running, PageLayout& layout);

// The pieces of a header or footer as a word processor holds them: one
// paragraph per baseline, the pieces after the first reached by tabs to
// stops where they stood within area (the text area of the page).
std::vector<Paragraph> JoinRunningPieces(const std::vector<Paragraph>& pieces, const Rect& area);

// The area a header or footer is measured in: the page's text area, its left
// edge moved to the running text's own when that lies within 2 em of it. The
// body's leftmost text may stand out of the text block (a hanging number) or
// in from it (a page of indented text); the header keeps its own place.
Rect RunningArea(const std::vector<Paragraph>& pieces, const Rect& area);

}  // namespace PdfSdk::Layout
