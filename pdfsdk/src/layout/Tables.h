#pragma once
// The table finder: grids drawn with rules, boxes and stacks of rules or
// fills with columns read from the text, and tables of aligned text without
// any drawing. Lines inside a table are taken out of the page's lines and
// handed to its cells. Writers of every kind (word processing, spreadsheet,
// data, slides) share what it finds.
#include <cstdint>
#include <optional>
#include <vector>

#include "layout/Lines.h"

namespace PdfSdk::Layout {

// Cell edges drawn as rules.
enum CellBorder : std::uint8_t {
  kBorderTop = 1,
  kBorderBottom = 2,
  kBorderLeft = 4,
  kBorderRight = 8
};

struct CellArea {
  int row = 0, col = 0, rowSpan = 1, colSpan = 1;
  std::vector<Line> lines;
  std::uint32_t fill = 0xFFFFFFFF;
  std::uint8_t borders = 0;  // CellBorder bits
  // How the text sits in the cell when its column shows it plainly (values
  // ending on one edge); empty when the text's own lines decide.
  std::optional<Align> align;
};

struct TableGrid {
  std::vector<float> xs, ys;
  std::vector<CellArea> cells;
  bool ruled = false;   // a full grid of rules
  int headingRows = 0;  // rows of column headings at the top
  Rect Box() const { return {xs.front(), ys.front(), xs.back(), ys.back()}; }
};

struct TableFinding {
  std::vector<TableGrid> tables;
  // Drawn boxes and rules that frame no text: drawings, not tables.
  std::vector<Rect> drawings;
};

// openColumns: the column bounds of a table that runs off the foot of the
// page before (empty when none does); rows at the top of this page that keep
// to them go on with it.
TableFinding FindTables(const Model::Page& page, std::vector<Line>& lines,
                        const std::vector<float>& openColumns = {});

}  // namespace PdfSdk::Layout
