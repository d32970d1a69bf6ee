#pragma once
// Figures drawn with vector paths: charts, diagrams, logos. Where drawings
// cluster outside tables, the cluster and the short labels standing on or
// beside it (axis ticks, legends, callouts) make one area that is shown as a
// picture. Single rules and boxes around text are left to the text.
#include <vector>

#include "layout/Lines.h"

namespace PdfSdk::Layout {

struct DrawnArea {
  Rect box;                 // drawings and labels
  std::vector<int> images;  // indices into Model::Page::images the picture shows
};

// tables: the areas the table finder took and the shaded boxes behind text,
// whose drawings are theirs. With takeText, the lines the figures' areas
// show (labels) are taken out of lines.
std::vector<DrawnArea> FindDrawnFigures(const Model::Page& page, const std::vector<Rect>& tables,
                                        std::vector<Line>& lines, bool takeText = true);

}  // namespace PdfSdk::Layout
