#pragma once
// Frames drawn as four separate rules around code, as TeX draws a framed
// verbatim box. Without a fill or a rectangle path they are not shaded
// boxes, and the table finder would take the frame for a one-cell table and
// run the code's lines together.
#include <vector>

#include "layout/Shading.h"

namespace PdfSdk::Layout {

// The frames of four rules that hold two or more lines, all monospaced, and
// no rule between them (a rule inside makes the frame a table's grid).
std::vector<ShadedBox> FindCodeFrames(const Model::Page& page, const std::vector<Line>& lines);

}  // namespace PdfSdk::Layout
