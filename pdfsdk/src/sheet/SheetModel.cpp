#include "sheet/SheetModel.h"

#include <algorithm>
#include <cmath>

#include "sheet/Numbers.h"
#include "word/WriterCommon.h"

namespace PdfSdk::Sheet {
namespace {

// Spreadsheet font sizes go from 1 to 409 points, in halves.
float FontSize(float size) {
  if (size <= 0) return 11;
  return std::clamp(std::round(size * 2) / 2, 1.f, 409.f);
}

// Whether every run with visible text is bold; seen becomes true at the
// first such run.
bool RunsBold(const Layout::Paragraph& p, bool& seen) {
  for (const Layout::Run& r : p.runs) {
    if (r.text.find_first_not_of(' ') == std::string::npos) continue;
    if (!r.style.bold) return false;
    seen = true;
  }
  return true;
}

bool AllBold(const std::vector<Layout::Paragraph>& paragraphs) {
  bool seen = false;
  for (const Layout::Paragraph& p : paragraphs)
    if (!RunsBold(p, seen)) return false;
  return seen;
}

bool AllBold(const Layout::Paragraph& p) {
  bool seen = false;
  return RunsBold(p, seen) && seen;
}

// Cuts text into pieces of at most kMaxCellText characters, never inside
// one.
std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0, chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == kMaxCellText) {
      pieces.push_back(text.substr(start, i - start));
      start = i;
      chars = 0;
    }
    ++chars;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// The decimal mark a table's numbers use, by vote; a tie keeps the point.
// Text set right or centred in its cell stays so; left and justified text
// keep the spreadsheet's default.
Layout::Align CellAlign(const Layout::Cell& cell) {
  if (cell.paragraphs.empty()) return Layout::Align::Left;
  const Layout::Align a = cell.paragraphs.front().align;
  if (a != Layout::Align::Right && a != Layout::Align::Center) return Layout::Align::Left;
  for (const Layout::Paragraph& p : cell.paragraphs)
    if (p.align != a) return Layout::Align::Left;
  return a;
}

bool DecimalComma(const Layout::Table& t) {
  int vote = 0;
  for (const Layout::Cell& c : t.cells)
    for (const Layout::Paragraph& p : c.paragraphs) vote += DecimalCommaVote(p.Text());
  return vote > 0;
}

class Builder {
 public:
  explicit Builder(Sheet& sheet) : sheet_(sheet) {}

  void AddParagraph(const Layout::Paragraph& p) {
    if (afterTable_) ++row_;
    afterTable_ = false;
    const std::string text = ParagraphText(p);
    if (text.empty()) return;
    // Lines broken on purpose (a code listing, an address) take a row each:
    // a cell of several lines shows one of them at the default row height.
    for (size_t start = 0; start <= text.size();) {
      const size_t end = std::min(text.find('\n', start), text.size());
      for (std::string& piece : Pieces(text.substr(start, end - start))) {
        if (piece.empty()) {
          ++row_;
          continue;
        }
        SheetCell c;
        c.row = row_++;
        c.text = std::move(piece);
        c.style.bold = p.headingLevel > 0 || AllBold(p);
        c.style.size = FontSize(p.MainSize());
        sheet_.cells.push_back(std::move(c));
      }
      start = end + 1;
    }
  }

  void AddTable(const Layout::Table& t) {
    if (row_ > 0) ++row_;  // a blank row sets the table off from the text above
    const bool comma = DecimalComma(t);
    for (int c = 0; c < t.Columns(); ++c) Widen(c, t.xs[c + 1] - t.xs[c]);
    for (const Layout::Cell& cell : t.cells) AddCell(t, cell, comma);
    row_ += t.Rows();
    afterTable_ = true;
  }

  void Finish() {
    sheet_.rows = row_;
    std::stable_sort(sheet_.cells.begin(), sheet_.cells.end(),
                     [](const SheetCell& a, const SheetCell& b) {
                       return a.row != b.row ? a.row < b.row : a.col < b.col;
                     });
  }

 private:
  void Widen(int col, float width) {
    auto& widths = sheet_.widths;
    if (widths.size() <= static_cast<size_t>(col)) widths.resize(col + 1, 0);
    widths[col] = std::max(widths[col], width);
  }

  void AddCell(const Layout::Table& t, const Layout::Cell& cell, bool comma) {
    SheetCell out;
    out.row = row_ + cell.row;
    out.col = cell.col;
    out.rowSpan = cell.rowSpan;
    out.colSpan = cell.colSpan;
    out.text = CellText(cell);
    if (out.text.size() > kMaxCellText) out.text = Pieces(out.text).front();
    const bool heading = cell.row < t.headingRows;
    out.style.bold = heading || AllBold(cell.paragraphs);
    out.style.size = FontSize(cell.paragraphs.empty() ? 0 : cell.paragraphs.front().MainSize());
    out.style.borders = t.ruled ? 0x0F : cell.borders;
    out.style.fill = cell.fill;
    out.style.top = true;
    out.style.align = CellAlign(cell);
    size_t lines = 0;
    for (const Layout::Paragraph& p : cell.paragraphs) lines += std::max<size_t>(1, p.lines.size());
    // Column headings stay text even when they read as numbers (years), so a
    // sum over the column adds the values only.
    Number n;
    if (lines == 1 && !heading && ParseNumber(out.text, comma, n)) {
      out.number = true;
      out.value = n.value;
      out.style.format = n.format;
    }
    if (lines > 1) {
      out.style.wrap = true;
      if (cell.rowSpan == 1) Heighten(out.row, static_cast<float>(lines) * out.style.size * 1.25f);
    }
    sheet_.cells.push_back(std::move(out));
  }

  void Heighten(int row, float height) {
    auto& heights = sheet_.heights;
    if (heights.size() <= static_cast<size_t>(row)) heights.resize(row + 1, 0);
    heights[row] = std::max(heights[row], std::ceil(height + 3));
  }

  Sheet& sheet_;
  int row_ = 0;
  bool afterTable_ = false;
};

}  // namespace

std::string ParagraphText(const Layout::Paragraph& p) {
  std::string text = Word::CleanText(p.Text());
  if (p.list.kind != Layout::ListKind::None && !p.list.marker.empty())
    text = p.list.marker + " " + text;
  return text;
}

std::string CellText(const Layout::Cell& cell) {
  std::string text;
  for (const Layout::Paragraph& p : cell.paragraphs) {
    if (!text.empty()) text += '\n';
    text += ParagraphText(p);
  }
  return text;
}

Sheet BuildSheet(const Layout::PageLayout& layout, const std::string& name) {
  Sheet sheet;
  sheet.name = name;
  Builder builder(sheet);
  for (const Layout::Paragraph& p : layout.header) builder.AddParagraph(p);
  for (const Layout::Block& b : layout.blocks) {
    if (b.kind == Layout::BlockKind::Paragraph)
      builder.AddParagraph(b.paragraph);
    else if (b.kind == Layout::BlockKind::Table)
      builder.AddTable(b.table);
  }
  for (const Layout::Paragraph& p : layout.footer) builder.AddParagraph(p);
  builder.Finish();
  return sheet;
}

}  // namespace PdfSdk::Sheet
