/*
 * Builds Page models for table tests directly, without any PDF. Each character gets its box from a
 * table of relative advances, and font indexes 0, 1 and 2 follow the order in which the
 * constructor registers the three fonts. Text, Courier and Upward all end in Set, which appends
 * one TextLine per call. Find runs line building and table finding on the page built so far, and
 * Cells flattens a found grid for comparison.
 */
#include "PageMaker.h"

#include "layout/Lines.h"
#include "model/FontNames.h"

namespace tabletest {

using namespace PdfSdk;

namespace {
// Gives the advance as a fraction of the point size. Width uses it for bold text too, so bold
// measures the same as regular.
float Advance(char c) {
  if (std::string_view("ijl.,:;'|!() ").find(c) != std::string_view::npos) return 0.28f;
  if (std::string_view("mwMW%").find(c) != std::string_view::npos) return 0.83f;
  if (c >= '0' && c <= '9') return 0.556f;
  if (c >= 'A' && c <= 'Z') return 0.67f;
  return 0.5f;
}
}  // namespace

PageMaker::PageMaker() {
  page.width = 612;
  page.height = 792;
  page.fonts.push_back(Model::DescribeFont("Helvetica", false, false, false, false));
  page.fonts.push_back(Model::DescribeFont("Helvetica-Bold", true, false, false, false));
  page.fonts.push_back(Model::DescribeFont("Courier", false, false, true, false));
}

// At 10 points, "Hi" is 6.7 + 2.8 = 9.5 points wide.
float PageMaker::Width(const std::string& text, float size) {
  float w = 0;
  for (char c : text) w += Advance(c) * size;
  return w;
}

void PageMaker::Text(float x, float baseline, const std::string& text, Anchor anchor, bool bold,
                     float size) {
  const float w = Width(text, size);
  // "Hi" anchored Right at x 100 starts at 90.5; anchored Center, it starts at 95.25.
  if (anchor == Anchor::Right) x -= w;
  if (anchor == Anchor::Center) x -= w / 2;
  Set(x, baseline, text, size, bold ? 1 : 0);
}

void PageMaker::Courier(float x, float baseline, const std::string& text, float size) {
  Set(x, baseline, text, size, 2);
}

void PageMaker::Upward(float x, float foot, const std::string& text, float size) {
  Set(x, foot, text, size, 0, true);
}

void PageMaker::Set(float x, float baseline, const std::string& text, float size, int font,
                    bool upward) {
  Model::TextLine line;
  for (char c : text) {
    Model::Char ch;
    ch.code = static_cast<unsigned char>(c);
    ch.size = size;
    ch.baseline = baseline;
    ch.font = static_cast<std::uint16_t>(font);
    // Courier has a fixed advance of 0.6 em, whatever the character.
    const float adv = (font == 2 ? 0.6f : Advance(c)) * size;
    // Upward text advances up the page, toward smaller y, one advance per character, in a box one
    // em wide.
    if (upward) {
      ch.box = {x, baseline - adv, x + size, baseline};
      baseline -= adv;
    } else {
      // The box reaches 0.8 em above the baseline and 0.2 em below it, since y grows down the
      // page.
      ch.box = {x, baseline - 0.8f * size, x + adv, baseline + 0.2f * size};
      x += adv;
    }
    line.box.Include(ch.box);
    line.chars.push_back(ch);
  }
  page.lines.push_back(line);
}

void PageMaker::Rule(float x0, float y0, float x1, float y1) {
  // A rule is horizontal when it is wider than tall. Only y0 is then used (only x0 for a vertical
  // one), and the rule becomes a box 0.6 points thick.
  const bool horizontal = y1 - y0 < x1 - x0;
  Model::Rule r;
  r.box = horizontal ? Model::Rect{x0, y0 - 0.3f, x1, y0 + 0.3f}
                     : Model::Rect{x0 - 0.3f, y0, x0 + 0.3f, y1};
  page.rules.push_back(r);
}

void PageMaker::Fill(float x0, float y0, float x1, float y1, std::uint32_t color) {
  page.fills.push_back({{x0, y0, x1, y1}, color});
}

Layout::TableFinding PageMaker::Find(const std::vector<float>& openColumns) {
  // Lines are rebuilt from the whole page on each call, so Find can run again after more text is
  // added.
  std::vector<Layout::Line> lines = Layout::BuildLines(page);
  return Layout::FindTables(page, lines, openColumns);
}

std::vector<std::vector<std::string>> Cells(const Layout::TableGrid& grid) {
  // Rows and columns are the gaps between boundaries, so three ys give two rows. Positions where
  // no cell is anchored stay "", and a cell's lines are joined with single spaces.
  const size_t rows = grid.ys.size() - 1, cols = grid.xs.size() - 1;
  std::vector<std::vector<std::string>> out(rows, std::vector<std::string>(cols));
  for (const Layout::CellArea& cell : grid.cells) {
    std::string text;
    for (const Layout::Line& l : cell.lines) text += (text.empty() ? "" : " ") + l.Text();
    if (cell.colSpan > 1) text += "|" + std::to_string(cell.colSpan);
    out[cell.row][cell.col] = text;
  }
  return out;
}

}  // namespace tabletest
