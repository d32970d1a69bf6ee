#pragma once
// Tables: grids drawn with ruling lines, and columns of aligned text without
// lines. Lines inside a table are taken out of the page's lines and handed
// to the table's cells.
#include <vector>

#include "layout/Lines.h"

namespace PdfSdk::Layout {

struct CellArea {
  int row = 0, col = 0, rowSpan = 1, colSpan = 1;
  std::vector<Line> lines;
  std::uint32_t fill = 0xFFFFFFFF;
};

struct TableGrid {
  std::vector<float> xs, ys;
  std::vector<CellArea> cells;
  bool ruled = false;
  Rect Box() const { return {xs.front(), ys.front(), xs.back(), ys.back()}; }
};

std::vector<TableGrid> FindRuledTables(const Model::Page& page, std::vector<Line>& lines);
std::vector<TableGrid> FindTextTables(const Model::Page& page, std::vector<Line>& lines);

}  // namespace PdfSdk::Layout
