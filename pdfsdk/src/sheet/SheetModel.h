#pragma once
// A worksheet built from the layout of one page, the same for every
// spreadsheet format: each table at its rows with merged ranges, bold
// heading rows, borders from its rules, fills and column widths from the
// page; text outside tables one row per paragraph in the first column, in
// reading order. Numbers are values with a number format.
#include <cstdint>
#include <string>
#include <vector>

#include "layout/Layout.h"

namespace PdfSdk::Sheet {

struct SheetCell {
  int row = 0, col = 0, rowSpan = 1, colSpan = 1;
  std::string text;     // as printed (UTF-8, paragraphs on lines of their own)
  bool number = false;  // value and format hold the number
  double value = 0;
  std::string format;
  bool bold = false;
  std::uint8_t borders = 0;         // Layout cell border bits
  std::uint32_t fill = 0xFFFFFFFF;  // 0xRRGGBB or none
};

struct Sheet {
  std::string name;              // "Page N"
  std::vector<float> widths;     // column widths, points
  std::vector<SheetCell> cells;  // in row order, anchors only
  int rows = 0;
};

Sheet BuildSheet(const Layout::PageLayout& layout, const std::string& name);

}  // namespace PdfSdk::Sheet
