#pragma once
// A worksheet built from the layout of one page, the same for every
// spreadsheet format: each table at its rows with merged ranges, bold
// heading rows, borders from its rules, fills and column widths from the
// page; text outside tables one row per paragraph in the first column, in
// reading order. Numbers are values with a number format.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "layout/Layout.h"

namespace PdfSdk::Sheet {

inline constexpr std::uint32_t kNoFill = 0xFFFFFFFF;
// The longest text a spreadsheet cell holds, in characters.
inline constexpr std::size_t kMaxCellText = 32767;

// How a cell looks; the writers keep one format per distinct style.
struct CellStyle {
  bool bold = false;
  float size = 11;           // points
  std::uint8_t borders = 0;  // Layout::CellBorder bits, thin rules
  std::uint32_t fill = kNoFill;
  std::string format;  // number format code; "" for General
  bool wrap = false;   // text on several lines, wrapped
  bool top = false;    // aligned to the top of its row (table cells, as rows grow)
  Layout::Align align = Layout::Align::Left;  // Left: the spreadsheet's own (numbers right)
  bool operator==(const CellStyle&) const = default;
  bool operator<(const CellStyle& o) const {
    return std::tie(bold, size, borders, fill, format, wrap, top, align) <
           std::tie(o.bold, o.size, o.borders, o.fill, o.format, o.wrap, o.top, o.align);
  }
};

struct SheetCell {
  int row = 0, col = 0, rowSpan = 1, colSpan = 1;
  std::string text;     // as printed (UTF-8, paragraphs on lines of their own)
  bool number = false;  // value holds the number, style.format shows it
  double value = 0;
  CellStyle style;
};

struct Sheet {
  std::string name;              // "Page N"
  std::vector<float> widths;     // column widths in points; 0 or missing: the default
  std::vector<float> heights;    // row heights in points; 0 or missing: the default
  std::vector<SheetCell> cells;  // anchors only, in row order, left to right
  int rows = 0;
};

Sheet BuildSheet(const Layout::PageLayout& layout, const std::string& name);

// A paragraph's text as a cell shows it: a list item with its marker.
std::string ParagraphText(const Layout::Paragraph& p);
// The text of a table cell: its paragraphs on lines of their own.
std::string CellText(const Layout::Cell& cell);

}  // namespace PdfSdk::Sheet
