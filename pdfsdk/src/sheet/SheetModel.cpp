#include "sheet/SheetModel.h"

#include <algorithm>

#include "sheet/Numbers.h"

namespace PdfSdk::Sheet {
namespace {

std::string CellText(const Layout::Cell& cell, bool& bold) {
  std::string text;
  bool allBold = !cell.paragraphs.empty();
  for (const Layout::Paragraph& p : cell.paragraphs) {
    if (!text.empty()) text += '\n';
    text += p.Text();
    for (const Layout::Run& r : p.runs) allBold = allBold && r.style.bold;
  }
  bold = allBold;
  return text;
}

// The decimal mark a table's numbers use, by vote; a tie keeps the point.
bool DecimalComma(const Layout::Table& t) {
  int vote = 0;
  for (const Layout::Cell& c : t.cells)
    for (const Layout::Paragraph& p : c.paragraphs) vote += DecimalCommaVote(p.Text());
  return vote > 0;
}

}  // namespace

Sheet BuildSheet(const Layout::PageLayout& layout, const std::string& name) {
  Sheet sheet;
  sheet.name = name;
  int row = 0;
  auto widen = [&](size_t col, float width) {
    if (sheet.widths.size() <= col) sheet.widths.resize(col + 1, 0);
    sheet.widths[col] = std::max(sheet.widths[col], width);
  };
  for (const Layout::Block& b : layout.blocks) {
    if (b.kind == Layout::BlockKind::Paragraph) {
      SheetCell c;
      c.row = row++;
      c.text = b.paragraph.Text();
      c.bold = b.paragraph.headingLevel > 0;
      sheet.cells.push_back(std::move(c));
      continue;
    }
    if (b.kind != Layout::BlockKind::Table) continue;
    const Layout::Table& t = b.table;
    const bool comma = DecimalComma(t);
    for (int c = 0; c < t.Columns(); ++c) widen(static_cast<size_t>(c), t.xs[c + 1] - t.xs[c]);
    for (const Layout::Cell& cell : t.cells) {
      SheetCell out;
      out.row = row + cell.row;
      out.col = cell.col;
      out.rowSpan = cell.rowSpan;
      out.colSpan = cell.colSpan;
      bool bold = false;
      out.text = CellText(cell, bold);
      out.bold = bold || cell.row < t.headingRows;
      out.borders = t.ruled ? 0x0F : cell.borders;
      out.fill = cell.fill;
      Number n;
      if (out.text.find('\n') == std::string::npos && ParseNumber(out.text, comma, n)) {
        out.number = true;
        out.value = n.value;
        out.format = n.format;
      }
      sheet.cells.push_back(std::move(out));
    }
    row += t.Rows();
  }
  sheet.rows = row;
  std::stable_sort(sheet.cells.begin(), sheet.cells.end(),
                   [](const SheetCell& a, const SheetCell& b) {
                     return a.row != b.row ? a.row < b.row : a.col < b.col;
                   });
  return sheet;
}

}  // namespace PdfSdk::Sheet
