#include "layout/Tables.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "layout/Median.h"
#include "layout/Paragraphs.h"
#include "layout/TableRules.h"
#include "layout/TableText.h"

namespace PdfSdk::Layout {
namespace {

constexpr float kTol = kRuleTolerance;

// Index of the interval of bounds that holds v, or -1.
int Slot(const std::vector<float>& bounds, float v) {
  if (v < bounds.front() || v > bounds.back()) return -1;
  auto it = std::upper_bound(bounds.begin(), bounds.end(), v);
  int i = static_cast<int>(it - bounds.begin()) - 1;
  return std::min(i, static_cast<int>(bounds.size()) - 2);
}

// A grid with the cell that covers each of its positions.
struct Built {
  TableGrid grid;
  std::vector<int> owner;  // row * columns + column -> index into grid.cells
};

void AddCell(Built& b, int row, int col, int rowSpan, int colSpan) {
  const int cols = static_cast<int>(b.grid.xs.size()) - 1;
  const int index = static_cast<int>(b.grid.cells.size());
  CellArea cell;
  cell.row = row;
  cell.col = col;
  cell.rowSpan = rowSpan;
  cell.colSpan = colSpan;
  b.grid.cells.push_back(std::move(cell));
  for (int r = row; r < row + rowSpan; ++r)
    for (int c = col; c < col + colSpan; ++c) b.owner[r * cols + c] = index;
}

// Top to bottom; pieces of one baseline left to right.
void SortLines(std::vector<Line>& lines) {
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return a.baseline < b.baseline; });
  for (size_t i = 0; i < lines.size();) {
    size_t j = i + 1;
    while (j < lines.size() && lines[j].baseline - lines[j - 1].baseline < 0.3f * lines[j].size)
      ++j;
    std::sort(lines.begin() + static_cast<std::ptrdiff_t>(i),
              lines.begin() + static_cast<std::ptrdiff_t>(j),
              [](const Line& a, const Line& b) { return a.box.x0 < b.box.x0; });
    i = j;
  }
}

// The column of each character of a line: a word goes whole to the column
// that holds most of it, so one that runs on past its column's rule (a long
// name in a narrow column) stays in its cell. A word ends at a space, a gap
// or a step back (the next column's text drawn over the overrun).
std::vector<int> WordColumns(const Line& line, const std::vector<float>& xs) {
  std::vector<int> cols(line.chars.size(), -1);
  for (size_t i = 0; i < line.chars.size();) {
    const LChar& first = line.chars[i];
    if (IsSpace(first.code)) {
      cols[i] = Slot(xs, first.box.CenterX());
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < line.chars.size()) {
      const LChar& prev = line.chars[j - 1];
      const LChar& next = line.chars[j];
      const float gap = next.box.x0 - prev.box.x1;
      if (IsSpace(next.code) || gap < -0.5f || gap > 0.1f * std::max(prev.size, next.size)) break;
      ++j;
    }
    const int col = Slot(xs, (first.box.x0 + line.chars[j - 1].box.x1) / 2);
    std::fill(cols.begin() + static_cast<std::ptrdiff_t>(i),
              cols.begin() + static_cast<std::ptrdiff_t>(j), col);
    i = j;
  }
  return cols;
}

// Hands the characters of lines that fall inside the grid to its cells; what
// stays outside remains a line of the page.
void Distribute(const Model::Page& page, Built& built, std::vector<Line>& lines) {
  TableGrid& grid = built.grid;
  const int cols = static_cast<int>(grid.xs.size()) - 1;
  const Rect box = grid.Box();
  std::vector<Line> rest;
  for (Line& line : lines) {
    const float cy = line.box.CenterY();
    if (line.box.x1 < box.x0 || line.box.x0 > box.x1 || cy < box.y0 || cy > box.y1) {
      rest.push_back(std::move(line));
      continue;
    }
    std::map<int, Line> parts;  // cell -> its piece of this line
    Line outside;
    const int row = Slot(grid.ys, cy);
    const std::vector<int> columns = WordColumns(line, grid.xs);
    for (size_t i = 0; i < line.chars.size(); ++i) {
      const LChar& c = line.chars[i];
      const int col = columns[i];
      if (col < 0 || row < 0) {
        outside.chars.push_back(c);
        continue;
      }
      parts[built.owner[row * cols + col]].chars.push_back(c);
    }
    for (auto& [cell, part] : parts) {
      RefreshLine(part, page);
      if (!part.chars.empty()) grid.cells[cell].lines.push_back(std::move(part));
    }
    RefreshLine(outside, page);
    if (!outside.chars.empty()) rest.push_back(std::move(outside));
  }
  lines = std::move(rest);
  for (CellArea& cell : grid.cells) SortLines(cell.lines);
}

// The merged cells of a full grid, from which of its inner borders are drawn.
Built RuledGrid(const Frame& frame, std::vector<float> xs, std::vector<float> ys) {
  Built b;
  b.grid.xs = std::move(xs);
  b.grid.ys = std::move(ys);
  b.grid.ruled = true;
  const int rows = static_cast<int>(b.grid.ys.size()) - 1;
  const int cols = static_cast<int>(b.grid.xs.size()) - 1;
  b.owner.assign(rows * cols, -1);
  const auto& gx = b.grid.xs;
  const auto& gy = b.grid.ys;
  auto vBorder = [&](int r, int c) { return Covers(frame.vs, gx[c], (gy[r] + gy[r + 1]) / 2); };
  auto hBorder = [&](int r, int c) { return Covers(frame.hs, gy[r], (gx[c] + gx[c + 1]) / 2); };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (b.owner[r * cols + c] >= 0) continue;
      int c1 = c + 1;
      while (c1 < cols && b.owner[r * cols + c1] < 0 && !vBorder(r, c1)) ++c1;
      int r1 = r + 1;
      for (; r1 < rows; ++r1) {
        bool open = true;
        for (int k = c; k < c1 && open; ++k)
          open = b.owner[r1 * cols + k] < 0 && !hBorder(r1, k) && (k == c || !vBorder(r1, k));
        if (!open) break;
      }
      AddCell(b, r, c, r1 - r, c1 - c);
    }
  }
  return b;
}

// What the text of a candidate table looks like, for the verdict.
struct TextStats {
  int rows = 0, cols = 0;
  int filled = 0;     // non-empty cells
  int dataRows = 0;   // rows with two or more cells filled
  long chars = 0;     // characters in cells
  int monoWords = 0;  // words in monospaced fonts
  int propWords = 0;  // words that show a proportional font
  int words = 0;
  int markers = 0;  // first-column cells that are list markers
  int firsts = 0;   // non-empty first-column cells
  // Rows of contents or index lines: an entry, a dot leader and its page
  // number (no more numbers than leaders in the row).
  int leaderRows = 0;
  std::vector<long> colChars;
  std::vector<int> colFilled;
};

// A dot leader: a word of five or more dots, or three dotted words in a row.
bool HasLeader(const TextRow& row, const RowCell& cell) {
  int run = 0;
  for (size_t i = cell.first; i <= cell.last; ++i) {
    const std::string& t = row.words[i].text;
    if (t.empty() || t.find_first_not_of('.') != std::string::npos) {
      run = 0;
      continue;
    }
    if (t.size() >= 5 || ++run >= 3) return true;
  }
  return false;
}

bool LooksLikeMarker(const TextRow& row, const RowCell& cell) {
  if (cell.first != cell.last) return false;
  const std::string& text = row.words[cell.first].text;
  ListInfo info;
  return ParseListMarker(text + " x", info) == text.size() + 1;
}

// True when a heading from x0 to x1 keeps to an edge most body values of its
// column share (its right end over right-aligned numbers, its left end, or
// its middle): the heading of that column alone, whatever blank stands
// beside it.
bool KeepsToColumn(const std::vector<TextRow>& rows, size_t heads, const std::vector<float>& xs,
                   int col, float x0, float x1) {
  int values = 0, lefts = 0, rights = 0, middles = 0;
  for (size_t r = heads; r < rows.size(); ++r)
    for (const RowCell& cell : CellsOfRow(rows[r], xs)) {
      if (cell.col != col || cell.span != 1) continue;
      const float a = rows[r].words[cell.first].box.x0, z = rows[r].words[cell.last].box.x1;
      const float tol = std::max(1.5f, 0.15f * rows[r].size);
      ++values;
      lefts += std::fabs(a - x0) <= tol;
      rights += std::fabs(z - x1) <= tol;
      middles += std::fabs((a + z) / 2 - (x0 + x1) / 2) <= tol;
    }
  return values >= 2 && std::max({lefts, rights, middles}) * 2 >= values;
}

// Rows of text laid into a grid of columns xs; row bounds at the breaks that
// separate them, else half way between.
Built TextGrid(const std::vector<TextRow>& rows, const std::vector<RowGroup>& groups,
               const std::vector<float>& xs, float top, float bottom,
               const std::vector<float>& breaks, const Frame* frame, TextStats& stats) {
  Built b;
  b.grid.xs = xs;
  b.grid.ys.push_back(top);
  for (size_t g = 0; g + 1 < groups.size(); ++g) {
    const TextRow& above = rows[groups[g].last];
    const TextRow& below = rows[groups[g + 1].first];
    float at = (above.box.y1 + below.box.y0) / 2;
    for (float y : breaks)
      if (y > above.baseline && y < below.box.y0 + 1) at = y;
    b.grid.ys.push_back(at);
  }
  b.grid.ys.push_back(bottom);
  const int cols = static_cast<int>(xs.size()) - 1;
  const int nrows = static_cast<int>(groups.size());
  b.owner.assign(nrows * cols, -1);
  stats.rows = nrows;
  stats.cols = cols;
  stats.colChars.assign(cols, 0);
  stats.colFilled.assign(cols, 0);
  const size_t heads = LeadingHeadingRows(rows);
  for (int r = 0; r < nrows; ++r) {
    std::vector<bool> joinRight(cols, false);
    std::vector<bool> filled(cols, false);
    const float midY = (b.grid.ys[r] + b.grid.ys[r + 1]) / 2;
    std::vector<std::pair<const TextRow*, RowCell>> cells;
    for (size_t t = groups[r].first; t <= groups[r].last; ++t)
      for (const RowCell& cell : CellsOfRow(rows[t], xs)) cells.emplace_back(&rows[t], cell);
    int leaders = 0, numbers = 0;
    for (const auto& [row, cell] : cells) {
      for (int k = cell.col; k + 1 < cell.col + cell.span; ++k) joinRight[k] = true;
      leaders += HasLeader(*row, cell);
      long chars = 0;
      for (size_t i = cell.first; i <= cell.last; ++i) {
        numbers += row->words[i].number;
        chars += row->words[i].chars;
        ++stats.words;
        stats.monoWords += row->words[i].mono;
        stats.propWords += row->words[i].proportional;
      }
      stats.chars += chars;
      stats.colChars[cell.col] += chars;
      if (!filled[cell.col]) ++stats.colFilled[cell.col];
      filled[cell.col] = true;
      if (cell.col == 0 && row == &rows[groups[r].first]) {
        ++stats.firsts;
        stats.markers += LooksLikeMarker(*row, cell);
      }
    }
    stats.leaderRows += leaders > 0 && numbers <= leaders;
    // A heading centred over two columns, the other one blank, spans both.
    if (groups[r].first < heads)
      for (const auto& [row, cell] : cells) {
        if (cell.span != 1) continue;
        const int c = cell.col;
        const float x0 = row->words[cell.first].box.x0, x1 = row->words[cell.last].box.x1;
        if (KeepsToColumn(rows, heads, xs, c, x0, x1)) continue;
        const float cx = (x0 + x1) / 2;
        if (c + 1 < cols && !filled[c + 1] &&
            std::fabs(cx - xs[c + 1]) < 0.2f * (xs[c + 2] - xs[c]))
          joinRight[c] = true;
        if (c > 0 && !filled[c - 1] && std::fabs(cx - xs[c]) < 0.2f * (xs[c + 1] - xs[c - 1]))
          joinRight[c - 1] = true;
      }
    // A separator drawn as a rule elsewhere but not in this row merges.
    if (frame != nullptr)
      for (int k = 0; k + 1 < cols; ++k) {
        bool isRule = false;
        for (const Segment& v : frame->vs) isRule = isRule || std::fabs(v.pos - xs[k + 1]) < kTol;
        if (isRule && !Covers(frame->vs, xs[k + 1], midY)) joinRight[k] = true;
      }
    const int filledHere = static_cast<int>(std::count(filled.begin(), filled.end(), true));
    stats.filled += filledHere;
    stats.dataRows += filledHere >= 2;
    for (int c = 0; c < cols;) {
      int c1 = c;
      while (c1 + 1 < cols && joinRight[c1]) ++c1;
      AddCell(b, r, c, 1, c1 - c + 1);
      c = c1 + 1;
    }
  }
  return b;
}

// Cell edges drawn by the frame's rules, and cell fills from its bands or the
// page's fills.
void Decorate(Built& b, const Frame* frame, const Model::Page& page) {
  TableGrid& g = b.grid;
  for (CellArea& cell : g.cells) {
    const Rect cb{g.xs[cell.col], g.ys[cell.row], g.xs[cell.col + cell.colSpan],
                  g.ys[cell.row + cell.rowSpan]};
    if (frame != nullptr) {
      cell.borders =
          static_cast<std::uint8_t>((Covers(frame->hs, cb.y0, cb.CenterX()) ? kBorderTop : 0) |
                                    (Covers(frame->hs, cb.y1, cb.CenterX()) ? kBorderBottom : 0) |
                                    (Covers(frame->vs, cb.x0, cb.CenterY()) ? kBorderLeft : 0) |
                                    (Covers(frame->vs, cb.x1, cb.CenterY()) ? kBorderRight : 0));
    }
    for (const Model::Fill& fill : page.fills)
      if (fill.box.x0 <= cb.CenterX() && fill.box.x1 >= cb.CenterX() &&
          fill.box.y0 <= cb.CenterY() && fill.box.y1 >= cb.CenterY() &&
          fill.box.Width() < 1.5f * g.Box().Width() + 2 && fill.color != 0xFFFFFF &&
          fill.box.Height() < 1.5f * g.Box().Height() + 2)
        cell.fill = fill.color;
  }
}

// The alignment a column's body values show: right when their right edges
// meet and their left edges do not (numbers), centred when only their
// middles meet. Every cell of the column that keeps to that edge, its
// heading too, is set so; a column whose values are all as wide, or that
// lines up no way in particular, is left to its text.
void AlignColumns(TableGrid& g) {
  auto extent = [](const CellArea& cell) {
    Rect box = cell.lines.front().box;
    for (const Line& l : cell.lines) box.Include(l.box);
    return box;
  };
  const int cols = static_cast<int>(g.xs.size()) - 1;
  for (int c = 0; c < cols; ++c) {
    std::vector<CellArea*> column;
    std::vector<float> lefts, rights, middles, sizes;
    for (CellArea& cell : g.cells) {
      if (cell.col != c || cell.colSpan != 1 || cell.lines.empty()) continue;
      column.push_back(&cell);
      if (cell.row < g.headingRows) continue;
      const Rect box = extent(cell);
      lefts.push_back(box.x0);
      rights.push_back(box.x1);
      middles.push_back(box.CenterX());
      sizes.push_back(cell.lines.front().size);
    }
    if (lefts.size() < 2) continue;
    const float tol = std::max(1.5f, 0.15f * Median(sizes));
    // How many values lie at the median of an edge; the median itself.
    auto meet = [&](std::vector<float> v, float& at) {
      at = Median(v);
      return std::count_if(v.begin(), v.end(), [&](float x) { return std::fabs(x - at) <= tol; });
    };
    float left = 0, right = 0, middle = 0;
    const auto n = static_cast<std::ptrdiff_t>(lefts.size());
    const auto most = std::max<std::ptrdiff_t>(2, (n * 4 + 4) / 5);
    const bool lefty = meet(lefts, left) >= most;
    const bool righty = meet(rights, right) >= most;
    const bool middly = meet(middles, middle) >= most;
    Align align = Align::Left;
    float at = 0;
    if (righty && !lefty) {
      align = Align::Right;
      at = right;
    } else if (middly && !lefty && !righty) {
      align = Align::Center;
      at = middle;
    } else {
      continue;
    }
    for (CellArea* cell : column) {
      const Rect box = extent(*cell);
      if (std::fabs((align == Align::Right ? box.x1 : box.CenterX()) - at) <= tol)
        cell->align = align;
    }
  }
}

// Heading rows: above the first rule inside the table, or in the first band
// of another colour, or bold over plain rows, or else the first row unless
// it holds numbers.
int LeadingRows(const Built& b, const std::vector<TextRow>& rows,
                const std::vector<RowGroup>& groups, const Frame* frame) {
  const TableGrid& g = b.grid;
  const int nrows = static_cast<int>(g.ys.size()) - 1;
  if (nrows < 2) return 0;
  if (frame != nullptr && !frame->hs.empty())
    for (int r = 1; r <= std::min(3, nrows - 1); ++r)
      if (Covers(frame->hs, g.ys[r], g.Box().CenterX())) return r;
  std::uint32_t first = 0xFFFFFFFF, second = 0xFFFFFFFF;
  for (const CellArea& c : g.cells) {
    if (c.row == 0) first = c.fill;
    if (c.row == 1) second = c.fill;
  }
  if (first != 0xFFFFFFFF && first != second) return 1;
  if (!groups.empty()) {
    int bold = 0;
    while (bold < nrows - 1 && rows[groups[bold].first].bold) ++bold;
    if (bold > 0 && bold <= 3) return bold;
    for (const Word& w : rows[groups[0].first].words)
      if (w.number) return 0;
  }
  return 1;
}

// The heading rows; a heading cell that goes down over the rows below
// ("Region" beside a row of years under "Sales") takes them into the heading.
int HeadingRows(const Built& b, const std::vector<TextRow>& rows,
                const std::vector<RowGroup>& groups, const Frame* frame) {
  int heading = LeadingRows(b, rows, groups, frame);
  const int nrows = static_cast<int>(b.grid.ys.size()) - 1;
  for (bool grown = heading > 0; grown;) {
    grown = false;
    for (const CellArea& c : b.grid.cells)
      if (c.row < heading && c.row + c.rowSpan > heading && c.row + c.rowSpan < nrows) {
        heading = c.row + c.rowSpan;
        grown = true;
      }
  }
  return heading;
}

// Continued: rows at the top of a page that go on with a table from the
// page before, however few.
enum class Source : std::uint8_t { Text, Rules, Frame, Continued };

bool Accept(const TextStats& s, Source source) {
  if (source == Source::Continued) {
    if (s.cols < 2 || s.dataRows < 1 || s.dataRows * 2 < s.rows - 1) return false;
  } else {
    if (s.cols < 2 || s.rows < 2) return false;
    if (source == Source::Text && s.rows < 3 && s.cols < 3) return false;
    // Lines running across every column are text around a table, not rows.
    if (source != Source::Frame && (s.dataRows < 2 || s.dataRows * 2 < s.rows)) return false;
  }
  if (s.firsts > 0 && s.markers * 2 > s.firsts) return false;  // a list with its markers apart
  if (s.leaderRows * 2 >= s.rows) return false;                // contents or an index
  // A code listing: monospaced text, or nothing but monospaced evidence.
  if (source != Source::Frame &&
      (s.monoWords * 10 > s.words * 6 || (s.monoWords >= 2 && s.propWords * 10 <= s.monoWords)))
    return false;
  const float fill = static_cast<float>(s.filled) / static_cast<float>(s.rows * s.cols);
  if (fill < (source == Source::Text ? 0.45f : 0.3f)) return false;
  int longColumns = 0;
  for (int c = 0; c < s.cols; ++c) {
    if (s.colFilled[c] == 0) return false;  // a column nothing stands in
    const float avg = static_cast<float>(s.colChars[c]) / static_cast<float>(s.colFilled[c]);
    if (avg > 60 && source != Source::Frame) return false;  // prose
    longColumns += avg > 22;
  }
  return !(longColumns >= 2 && longColumns == s.cols);  // columns of prose
}

// True when, between two rules of a stack, most lines are prose and two or
// more are: a paragraph (and a caption) between the end of one table and the
// start of the next, which a run of rules from both takes in. A prose line
// runs across column bounds as one phrase, or stands in a row of one cell;
// lines of a wrapped cell keep to their column, in a row with other cells.
// Nor does a table hold a run of sentences alone between two of its rules:
// that is text between this table and the next.
// Nor does a table hold an empty space between two of its rules.
bool HoldsParagraph(const std::vector<TextRow>& rows, const std::vector<RowGroup>& groups,
                    const std::vector<float>& xs, const std::vector<Segment>& rules) {
  std::vector<bool> prose(rows.size(), false);
  for (const RowGroup& g : groups) {
    bool single = true;
    for (size_t r = g.first; r <= g.last; ++r) {
      const std::vector<RowCell> cells = CellsOfRow(rows[r], xs);
      single = single && cells.size() < 2;
      // One piece of text (no gap wider than a word space) that reaches
      // across a column bound: a line of a paragraph, however justified.
      const bool across =
          !cells.empty() && (cells.back().col + cells.back().span - 1 > cells.front().col);
      prose[r] = (cells.size() == 1 && cells.front().span >= 2) ||
                 (rows[r].pieces == 1 && rows[r].words.size() >= 4 && across);
    }
    if (single)
      for (size_t r = g.first; r <= g.last; ++r) prose[r] = true;
  }
  for (size_t k = 0; k + 1 < rules.size(); ++k) {
    int lines = 0, whole = 0, sentences = 0;
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r].baseline > rules[k].pos && rows[r].baseline < rules[k + 1].pos) {
        ++lines;
        whole += prose[r];
        sentences += prose[r] && rows[r].pieces == 1;
      }
    if (whole >= 2 && whole * 2 > lines) return true;
    if (lines > 0 && sentences == lines) return true;
    // Two rules with nothing between them but room for rows end one table
    // and start the next (a listing or a drawing stands between).
    if (lines == 0 && rules[k + 1].pos - rules[k].pos > 2 * kTol) return true;
  }
  return false;
}

// True when a rule stands under every row: many rules, a few lines between
// any two. The lines between two rules are then one row, however its cells
// set their text (values in the middle beside a wrapped description).
bool RuledRows(const std::vector<TextRow>& rows, const std::vector<float>& rules) {
  if (rules.size() < 5) return false;
  for (size_t k = 0; k + 1 < rules.size(); ++k) {
    const auto lines = std::count_if(rows.begin(), rows.end(), [&](const TextRow& row) {
      return row.baseline > rules[k] && row.baseline < rules[k + 1];
    });
    if (lines > 3) return false;
  }
  return true;
}

// Text rows above a stack's first full rule inside it, when a few: the
// heading of a table ruled off from its body, whatever its rows hold
// (column labels that are numbers).
size_t HeadingsAboveRule(const std::vector<TextRow>& rows, const Frame& f) {
  for (size_t k = 1; k + 1 < f.hs.size(); ++k) {
    if (!Covers(f.hs, f.hs[k].pos, f.box.CenterX())) continue;
    const auto above = static_cast<size_t>(std::count_if(
        rows.begin(), rows.end(), [&](const TextRow& r) { return r.baseline < f.hs[k].pos; }));
    return above <= 3 && above + 2 <= rows.size() ? above : 0;
  }
  return 0;
}

std::vector<float> InnerRules(const std::vector<Segment>& segs, float lo, float hi) {
  std::vector<float> out;
  for (const Segment& s : segs)
    if (s.pos > lo + kTol && s.pos < hi - kTol) out.push_back(s.pos);
  return ClusterPositions(out);
}

// A row of values: two or more numbers at its end, after a name or none.
bool HoldsValues(const TextRow& row) {
  const auto first =
      std::find_if(row.words.begin(), row.words.end(), [](const Word& w) { return w.number; });
  return std::distance(first, row.words.end()) >= 2 &&
         std::all_of(first, row.words.end(), [](const Word& w) { return w.number; });
}

class Finder {
 public:
  Finder(const Model::Page& page, std::vector<Line>& lines, const std::vector<float>& open)
      : page_(page), lines_(lines), open_(open) {}

  TableFinding Run() {
    std::vector<Frame> frames = FindFrames(page_);
    // Small frames first: a box around a table never swallows the table.
    std::stable_sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) {
      if ((a.kind == Frame::Kind::Grid) != (b.kind == Frame::Kind::Grid))
        return a.kind == Frame::Kind::Grid;
      return a.box.Width() * a.box.Height() < b.box.Width() * b.box.Height();
    });
    for (const Frame& f : frames) {
      if (Overlaps(f.box)) continue;
      if (f.kind == Frame::Kind::Grid)
        FromGrid(f);
      else
        FromStack(f);
    }
    FromOpenTable();
    FromText();
    return std::move(found_);
  }

 private:
  bool Overlaps(const Rect& box) const {
    for (const TableGrid& t : found_.tables) {
      const Rect o = t.Box();
      if (box.x0 < o.x1 - kTol && box.x1 > o.x0 + kTol && box.y0 < o.y1 - kTol &&
          box.y1 > o.y0 + kTol)
        return true;
    }
    return false;
  }

  void Take(Built& b, const Frame* frame) {
    Decorate(b, frame, page_);
    Distribute(page_, b, lines_);
    AlignColumns(b.grid);
    found_.tables.push_back(std::move(b.grid));
  }

  void FromGrid(const Frame& f) {
    if (f.box.Width() > 0.95f * page_.width && f.box.Height() > 0.95f * page_.height) return;
    const std::vector<TextRow> rows = TextRows(lines_, f.box, {});
    if (rows.empty()) {
      found_.drawings.push_back(f.box);
      return;
    }
    std::vector<float> ruleXs, ruleYs;
    for (const Segment& s : f.vs) ruleXs.push_back(s.pos);
    for (const Segment& s : f.hs) ruleYs.push_back(s.pos);
    std::vector<float> gx = ClusterPositions(ruleXs), gy = ClusterPositions(ruleYs);
    // Open sides: rules between the columns only, the row rules running on
    // past them to the table's edges.
    if (!gx.empty() && f.box.x0 < gx.front() - kTol) gx.insert(gx.begin(), f.box.x0);
    if (!gx.empty() && f.box.x1 > gx.back() + kTol) gx.push_back(f.box.x1);
    if (gx.size() < 2 || gy.size() < 2) return;
    // Without inner vertical rules the columns come from the text, and so
    // do those the rules leave out (rules between some columns only).
    const std::vector<float> xs =
        FindColumns(rows, gx.front(), gx.back(), gx.size() > 2 ? gx : std::vector<float>{});
    const std::vector<float> breaks = InnerRules(f.hs, gy.front(), gy.back());
    std::vector<RowGroup> groups;
    TextStats stats;
    Built b;
    auto build = [&](const std::vector<float>& cols) {
      groups = GroupRows(rows, cols, breaks, {});
      if (cols == gx && gx.size() > 2 &&
          (static_cast<int>(groups.size()) <= static_cast<int>(gy.size()) - 1 ||
           RuledRows(rows, gy))) {
        // Every row has its rules: the grid as drawn, merges and all.
        b = RuledGrid(f, gx, gy);
        return true;
      }
      if (cols.size() <= 2) return false;
      stats = {};
      b = TextGrid(rows, groups, cols, gy.front(), gy.back(), breaks, &f, stats);
      return Accept(stats, Source::Frame);
    };
    bool table = build(xs);
    if (!table && xs != gx) table = build(gx);
    // A box holding text that shows no columns is still a framed table: one
    // column, its rows where rules part them.
    if (!table) {
      std::vector<RowGroup> parts{{0, 0}};
      for (size_t r = 1; r < rows.size(); ++r) {
        bool broken = false;
        for (float y : breaks)
          broken = broken || (y > rows[r - 1].baseline && y < rows[r].box.y0 + 1);
        if (broken)
          parts.push_back({r, r});
        else
          parts.back().last = r;
      }
      const std::vector<float> one{gx.front(), gx.back()};
      b = TextGrid(rows, parts, one, gy.front(), gy.back(), breaks, &f, stats);
    }
    b.grid.headingRows = HeadingRows(b, rows, groups, &f);
    Take(b, &f);
  }

  // Stacks of rules or fills: the columns always come from the text. A stack
  // of rules may hold several tables with text between them: from its top,
  // the longest run of rules that frames a table is taken, then the rest.
  void FromStack(const Frame& f) {
    if (f.kind == Frame::Kind::Bands) {
      TryStack(f);
      return;
    }
    for (size_t i = 0; i + 1 < f.hs.size();) {
      size_t j = f.hs.size() - 1;
      for (; j > i; --j) {
        Frame part = f;
        part.hs.assign(f.hs.begin() + static_cast<std::ptrdiff_t>(i),
                       f.hs.begin() + static_cast<std::ptrdiff_t>(j) + 1);
        part.box.y0 = part.hs.front().pos;
        part.box.y1 = part.hs.back().pos;
        if (TryStack(part)) break;
      }
      i = std::max(i + 1, j);
    }
  }

  bool TryStack(const Frame& f) {
    Rect area = f.box;
    area.y0 -= 1;
    area.y1 += 1;
    const std::vector<TextRow> rows = TextRows(lines_, area, {});
    if (rows.size() == 1 && f.hs.size() == 2) return TakeHeading(f, rows);
    if (rows.size() < 2) return false;
    float x0 = f.box.x0, x1 = f.box.x1;
    for (const TextRow& r : rows) x0 = std::min(x0, r.box.x0), x1 = std::max(x1, r.box.x1);
    Frame part = f;
    part.vs.clear();
    std::vector<float> fixed;
    for (const Segment& v : f.vs)
      if (v.a > f.box.y0 - kTol && v.b < f.box.y1 + kTol) {
        part.vs.push_back(v);
        fixed.push_back(v.pos);
      }
    const std::vector<float> xs =
        FindColumns(rows, x0, x1, ClusterPositions(fixed), HeadingsAboveRule(rows, f));
    std::vector<float> breaks;
    std::vector<std::pair<float, float>> bands;
    for (const Segment& s : f.hs) breaks.push_back(s.pos);
    for (const Band& band : f.bands) {
      bands.emplace_back(band.box.y0, band.box.y1);
      breaks.push_back(band.box.y0);
      breaks.push_back(band.box.y1);
    }
    std::vector<float> ys;
    for (const Segment& s : f.hs) ys.push_back(s.pos);
    if (RuledRows(rows, ys))
      for (size_t k = 0; k + 1 < ys.size(); ++k) bands.emplace_back(ys[k], ys[k + 1]);
    const std::vector<RowGroup> groups = GroupRows(rows, xs, breaks, bands);
    if (HoldsParagraph(rows, groups, xs, f.hs)) return false;
    TextStats stats;
    Built b = TextGrid(rows, groups, xs, f.box.y0, f.box.y1, breaks, &part, stats);
    if (!Accept(stats, Source::Rules)) return false;
    b.grid.headingRows = HeadingRows(b, rows, groups, &part);
    Take(b, &part);
    return true;
  }

  // A heading ruled above and below at the foot of the page, its rows on the
  // next page: a table of that one row, which those rows join. Three
  // columns or more, each filled, and nothing below on the page.
  bool TakeHeading(const Frame& f, const std::vector<TextRow>& rows) {
    if (rows[0].pieces < 3 || std::any_of(lines_.begin(), lines_.end(),
                                          [&](const Line& l) { return l.box.y0 > f.box.y1; }))
      return false;
    const float x0 = std::min(f.box.x0, rows[0].box.x0), x1 = std::max(f.box.x1, rows[0].box.x1);
    const std::vector<float> xs = FindColumns(rows, x0, x1, {});
    if (xs.size() < 4) return false;
    TextStats stats;
    Built b = TextGrid(rows, {{0, 0}}, xs, f.box.y0, f.box.y1, {}, &f, stats);
    if (stats.filled != stats.cols || stats.monoWords > 0) return false;
    b.grid.headingRows = 1;
    Take(b, &f);
    return true;
  }

  // Runs of rows set apart in pieces, tight one below the other; a row or
  // two in one piece may stand between (wrapped cells, sparse rows). A row in
  // one piece right above a run may be a heading over some of its columns.
  void FromText() {
    std::vector<TextRow> run;
    size_t singles = 0;  // rows in one piece at the end of the run
    const TextRow* previous = nullptr;
    bool lead = false;
    auto flush = [&] {
      Consider(run, lead, singles);
      run.clear();
      singles = 0;
      lead = false;
    };
    const std::vector<TextRow> rows = TextRows(lines_, Rect{}, {});
    for (const TextRow& row : rows) {
      const bool multi = row.pieces >= 2;
      const bool near = !run.empty() && row.baseline - run.back().baseline < 2.6f * row.size;
      if (near && (multi || singles < 2)) {
        run.push_back(row);
        singles = multi ? 0 : singles + 1;
      } else {
        flush();
        if (multi) {
          lead = previous != nullptr && previous->pieces == 1 &&
                 row.baseline - previous->baseline < 1.7f * row.size;
          if (lead) run.push_back(*previous);
          run.push_back(row);
        }
      }
      previous = &row;
    }
    flush();
  }

  // Rows in one piece at the end of a run stay in the table only when they
  // go on with a wrapped cell or hold a row's values; the lead row only when
  // it stands over the columns after the first.
  void Consider(std::vector<TextRow> run, bool lead, size_t trailing) {
    // Values set so close after a name that the row reads as one piece: a
    // row of the table, whose columns it shares.
    while (trailing > 0 && HoldsValues(run[run.size() - trailing])) --trailing;
    if (run.size() < 2 + trailing + (lead ? 1 : 0)) return;
    const std::vector<TextRow> core(run.begin() + (lead ? 1 : 0),
                                    run.end() - static_cast<std::ptrdiff_t>(trailing));
    float x0 = core.front().box.x0, x1 = core.front().box.x1;
    for (const TextRow& r : core) x0 = std::min(x0, r.box.x0), x1 = std::max(x1, r.box.x1);
    const std::vector<float> xs = FindColumns(core, x0, x1, {});
    if (xs.size() < 3) return;
    if (lead && (run.front().box.x0 < xs[1] - 2 || run.front().box.x1 > x1 + 2)) {
      run.erase(run.begin());
      lead = false;
    }
    std::vector<RowGroup> groups = GroupRows(run, xs, {}, {});
    while (!groups.empty() && groups.back().first >= run.size() - trailing) groups.pop_back();
    if (groups.size() < 2) return;
    run.resize(groups.back().last + 1);
    TakeText(run, xs, Source::Text);
  }

  // Rows at the top of the page that keep to the columns of a table running
  // off the foot of the page before go on with it, even a single row (and
  // the end of a cell the page end cut off): they fill no cell across a
  // column bound, and every column holds something.
  void FromOpenTable() {
    if (open_.size() < 3) return;
    const std::vector<TextRow> rows = TextRows(lines_, Rect{}, {});
    if (rows.empty()) return;
    for (const TableGrid& t : found_.tables)
      if (t.Box().y0 < rows.front().box.y1) return;
    std::vector<float> xs = open_;
    const float slack = 0.25f * std::min(xs[1] - xs[0], xs.back() - xs[xs.size() - 2]);
    std::vector<TextRow> run;
    for (const TextRow& row : rows) {
      if (!run.empty() && row.baseline - run.back().baseline > 2.6f * row.size) break;
      const std::vector<RowCell> cells = CellsOfRow(row, xs);
      if (row.box.x0 < xs.front() - slack || row.box.x1 > xs.back() + slack ||
          std::any_of(cells.begin(), cells.end(), [](const RowCell& c) { return c.span > 1; })) {
        // Rows in pieces right below that miss the columns: a table of its
        // own, or this one's columns moved; the text finder decides.
        if (!run.empty() && row.pieces >= 2) return;
        break;
      }
      run.push_back(row);
    }
    if (run.empty()) return;
    for (const TextRow& r : run)
      xs.front() = std::min(xs.front(), r.box.x0), xs.back() = std::max(xs.back(), r.box.x1);
    TakeText(run, xs, Source::Continued);
  }

  // A table of text rows in columns xs, with the horizontal rules that run
  // across it: above, under or between its rows (a heading ruled off whose
  // table goes on over the page end has no stack of rules to stand in).
  void TakeText(const std::vector<TextRow>& run, std::vector<float> xs, Source source) {
    const float em = run.front().size;
    float top = run.front().box.y0, bottom = run.back().box.y1;
    Frame rules;
    rules.kind = Frame::Kind::Rules;
    for (const Model::Rule& r : page_.rules) {
      if (!r.Horizontal()) continue;
      const float y = r.box.CenterY();
      if (std::any_of(found_.tables.begin(), found_.tables.end(), [&](const TableGrid& t) {
            const Rect o = t.Box();
            return y > o.y0 - kTol && y < o.y1 + kTol && r.box.x0 < o.x1 && r.box.x1 > o.x0;
          }))
        continue;  // another table's rule
      if (y < top - em || y > bottom + em || r.box.x0 > xs[1] || r.box.x1 < xs[xs.size() - 2] ||
          r.box.Width() > 1.3f * (xs.back() - xs.front()) + 2 * em)
        continue;
      rules.hs.push_back({y, r.box.x0, r.box.x1, r.color});
    }
    std::sort(rules.hs.begin(), rules.hs.end(),
              [](const Segment& a, const Segment& b) { return a.pos < b.pos; });
    std::vector<float> breaks;
    for (const Segment& h : rules.hs) {
      xs.front() = std::min(xs.front(), h.a);
      xs.back() = std::max(xs.back(), h.b);
      top = std::min(top, h.pos);
      bottom = std::max(bottom, h.pos);
      breaks.push_back(h.pos);
    }
    rules.box = {xs.front(), top, xs.back(), bottom};
    const Frame* frame = rules.hs.empty() ? nullptr : &rules;
    const std::vector<RowGroup> groups = GroupRows(run, xs, breaks, {});
    TextStats stats;
    Built b = TextGrid(run, groups, xs, top, bottom, breaks, frame, stats);
    if (!Accept(stats, source) || Overlaps(b.grid.Box())) return;
    // A table going on from the page before starts with its heading only
    // when the page repeats it, set apart in bold.
    b.grid.headingRows =
        source == Source::Continued && !run.front().bold ? 0 : HeadingRows(b, run, groups, frame);
    Take(b, frame);
  }

  const Model::Page& page_;
  std::vector<Line>& lines_;
  const std::vector<float>& open_;
  TableFinding found_;
};

}  // namespace

TableFinding FindTables(const Model::Page& page, std::vector<Line>& lines,
                        const std::vector<float>& openColumns) {
  return Finder(page, lines, openColumns).Run();
}

}  // namespace PdfSdk::Layout
