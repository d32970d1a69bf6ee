#pragma once
// Filled boxes behind text: grey code backgrounds, tinted notes, framed
// asides. The paragraphs standing in one take its fill as their shading and
// its outline (when the box is stroked) as their borders, so a word
// processor draws the box around them.
#include <vector>

#include "layout/Paragraphs.h"

namespace PdfSdk::Layout {

struct ShadedBox {
  Rect box;
  std::uint32_t fill = kNoFill;
  BorderLine edge;  // the outline; width 0 when the box is not stroked
};

// The filled rectangles of the page that text lines stand in, innermost
// first. Boxes covering most of the page are its background, not shading.
std::vector<ShadedBox> FindShadedBoxes(const Model::Page& page, const std::vector<Line>& lines);

// True when the line stands in the box.
bool InBox(const ShadedBox& box, const Rect& line);

// Gives the paragraph blocks standing in a box its fill and edges: the
// border spaces reach from the text to the box, and the block's box grows
// to its share of the box (all of its width; its top for the first
// paragraph, its bottom for the last). regions: for each block, the region
// (column) its indents count from.
void ShadeBlocks(const std::vector<ShadedBox>& boxes, const std::vector<Region>& regions,
                 std::vector<Block>& blocks);

}  // namespace PdfSdk::Layout
