#include "layout/Tables.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace PdfSdk::Layout {
namespace {

constexpr float kTol = 2.5f;  // how far apart lines may be and still meet

struct Segment {
  float pos;   // y of a horizontal rule, x of a vertical one
  float a, b;  // its extent along the other axis
  std::uint32_t color;
};

// Joins collinear pieces (borders drawn cell by cell) into whole rules.
std::vector<Segment> Collinear(std::vector<Segment> segs) {
  std::sort(segs.begin(), segs.end(), [](const Segment& l, const Segment& r) {
    return std::fabs(l.pos - r.pos) > kTol / 2 ? l.pos < r.pos : l.a < r.a;
  });
  std::vector<Segment> out;
  for (const Segment& s : segs) {
    if (!out.empty() && std::fabs(out.back().pos - s.pos) <= kTol / 2 &&
        s.a <= out.back().b + kTol) {
      out.back().b = std::max(out.back().b, s.b);
      continue;
    }
    out.push_back(s);
  }
  return out;
}

struct UnionFind {
  std::vector<int> parent;
  explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int Find(int x) { return parent[x] == x ? x : parent[x] = Find(parent[x]); }
  void Join(int a, int b) { parent[Find(a)] = Find(b); }
};

std::vector<float> Cluster(std::vector<float> values) {
  std::sort(values.begin(), values.end());
  std::vector<float> out;
  std::vector<float> group;
  auto flush = [&] {
    if (!group.empty())
      out.push_back(std::accumulate(group.begin(), group.end(), 0.f) / group.size());
    group.clear();
  };
  for (float v : values) {
    if (!group.empty() && v - group.back() > kTol) flush();
    group.push_back(v);
  }
  flush();
  return out;
}

bool Covers(const std::vector<Segment>& segs, float pos, float at) {
  for (const Segment& s : segs)
    if (std::fabs(s.pos - pos) <= kTol && s.a - kTol <= at && at <= s.b + kTol) return true;
  return false;
}

// Index of the interval of bounds that holds v, or -1.
int Slot(const std::vector<float>& bounds, float v) {
  if (v < bounds.front() || v > bounds.back()) return -1;
  auto it = std::upper_bound(bounds.begin(), bounds.end(), v);
  int i = static_cast<int>(it - bounds.begin()) - 1;
  return std::min(i, static_cast<int>(bounds.size()) - 2);
}

// Hands the characters of lines that fall inside the grid to its cells; what
// stays outside remains a line of the page.
void Distribute(const Model::Page& page, TableGrid& grid, const std::vector<int>& owner,
                std::vector<Line>& lines) {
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
    for (const LChar& c : line.chars) {
      const int col = Slot(grid.xs, c.box.CenterX());
      const int row = Slot(grid.ys, cy);
      if (col < 0 || row < 0) {
        outside.chars.push_back(c);
        continue;
      }
      parts[owner[row * cols + col]].chars.push_back(c);
    }
    for (auto& [cell, part] : parts) {
      RefreshLine(part, page);
      if (!part.chars.empty()) grid.cells[cell].lines.push_back(std::move(part));
    }
    RefreshLine(outside, page);
    if (!outside.chars.empty()) rest.push_back(std::move(outside));
  }
  lines = std::move(rest);
  for (CellArea& cell : grid.cells)
    std::sort(cell.lines.begin(), cell.lines.end(),
              [](const Line& a, const Line& b) { return a.baseline < b.baseline; });
}

// Builds the merged cells of a grid from which of its inner borders are drawn.
bool BuildRuledGrid(const std::vector<Segment>& hs, const std::vector<Segment>& vs, TableGrid& grid,
                    std::vector<int>& owner) {
  const int rows = static_cast<int>(grid.ys.size()) - 1;
  const int cols = static_cast<int>(grid.xs.size()) - 1;
  if (rows < 1 || cols < 1 || rows * cols < 2) return false;
  owner.assign(rows * cols, -1);
  auto vBorder = [&](int r, int c) {  // border left of column c in row r
    return Covers(vs, grid.xs[c], (grid.ys[r] + grid.ys[r + 1]) / 2);
  };
  auto hBorder = [&](int r, int c) {  // border above row r in column c
    return Covers(hs, grid.ys[r], (grid.xs[c] + grid.xs[c + 1]) / 2);
  };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (owner[r * cols + c] >= 0) continue;
      int c1 = c + 1;
      while (c1 < cols && owner[r * cols + c1] < 0 && !vBorder(r, c1)) ++c1;
      int r1 = r + 1;
      for (; r1 < rows; ++r1) {
        bool open = true;
        for (int k = c; k < c1 && open; ++k)
          open = owner[r1 * cols + k] < 0 && !hBorder(r1, k) && (k == c || !vBorder(r1, k));
        if (!open) break;
      }
      CellArea cell;
      cell.row = r;
      cell.col = c;
      cell.rowSpan = r1 - r;
      cell.colSpan = c1 - c;
      const int index = static_cast<int>(grid.cells.size());
      for (int rr = r; rr < r1; ++rr)
        for (int cc = c; cc < c1; ++cc) owner[rr * cols + cc] = index;
      grid.cells.push_back(std::move(cell));
    }
  }
  return true;
}

}  // namespace

std::vector<TableGrid> FindRuledTables(const Model::Page& page, std::vector<Line>& lines) {
  std::vector<Segment> h, v;
  for (const Model::Rule& rule : page.rules) {
    if (rule.Horizontal())
      h.push_back({rule.box.CenterY(), rule.box.x0, rule.box.x1, rule.color});
    else
      v.push_back({rule.box.CenterX(), rule.box.y0, rule.box.y1, rule.color});
  }
  h = Collinear(std::move(h));
  v = Collinear(std::move(v));
  const size_t n = h.size() + v.size();
  UnionFind uf(n);
  for (size_t i = 0; i < h.size(); ++i)
    for (size_t j = 0; j < v.size(); ++j)
      if (v[j].pos >= h[i].a - kTol && v[j].pos <= h[i].b + kTol && h[i].pos >= v[j].a - kTol &&
          h[i].pos <= v[j].b + kTol)
        uf.Join(static_cast<int>(i), static_cast<int>(h.size() + j));
  std::map<int, std::pair<std::vector<Segment>, std::vector<Segment>>> groups;
  for (size_t i = 0; i < h.size(); ++i) groups[uf.Find(static_cast<int>(i))].first.push_back(h[i]);
  for (size_t j = 0; j < v.size(); ++j)
    groups[uf.Find(static_cast<int>(h.size() + j))].second.push_back(v[j]);

  std::vector<TableGrid> tables;
  for (auto& [root, group] : groups) {
    auto& [hs, vs] = group;
    if (hs.size() < 2 || vs.size() < 2) continue;
    TableGrid grid;
    grid.ruled = true;
    std::vector<float> xs, ys;
    for (const Segment& s : vs) xs.push_back(s.pos);
    for (const Segment& s : hs) ys.push_back(s.pos);
    grid.xs = Cluster(xs);
    grid.ys = Cluster(ys);
    std::vector<int> owner;
    if (!BuildRuledGrid(hs, vs, grid, owner)) continue;
    const Rect box = grid.Box();
    if (box.Width() > 0.95f * page.width && box.Height() > 0.95f * page.height) continue;
    for (CellArea& cell : grid.cells) {
      const Rect cb{grid.xs[cell.col], grid.ys[cell.row], grid.xs[cell.col + cell.colSpan],
                    grid.ys[cell.row + cell.rowSpan]};
      for (const Model::Fill& fill : page.fills)
        if (fill.box.x0 <= cb.x0 + kTol && fill.box.x1 >= cb.x1 - kTol &&
            fill.box.y0 <= cb.y0 + kTol && fill.box.y1 >= cb.y1 - kTol &&
            fill.box.Width() < 1.5f * cb.Width() && fill.color != 0xFFFFFF)
          cell.fill = fill.color;
    }
    Distribute(page, grid, owner, lines);
    bool text = false;
    for (const CellArea& cell : grid.cells) text = text || !cell.lines.empty();
    if (text) tables.push_back(std::move(grid));  // an empty frame is decoration
  }
  return tables;
}

namespace {

struct Row {
  std::vector<size_t> members;  // indices into lines, left to right
  float baseline = 0;
  float size = 0;
  Rect box;
};

struct Interval {
  float x0, x1;
};

// Adds a row's pieces to the column intervals of a text table; false when a
// piece would bridge two columns.
bool AddToColumns(std::vector<Interval>& cols, const std::vector<Line>& lines, const Row& row) {
  std::vector<Interval> next = cols;
  for (size_t m : row.members) {
    const Rect& b = lines[m].box;
    int hit = -1, hits = 0;
    for (size_t k = 0; k < next.size(); ++k)
      if (b.x0 < next[k].x1 && b.x1 > next[k].x0) hit = static_cast<int>(k), ++hits;
    if (hits > 1) return false;
    if (hits == 0) {
      next.push_back({b.x0, b.x1});
    } else {
      next[hit].x0 = std::min(next[hit].x0, b.x0);
      next[hit].x1 = std::max(next[hit].x1, b.x1);
    }
    std::sort(next.begin(), next.end(), [](auto& a, auto& c) { return a.x0 < c.x0; });
    for (size_t k = 1; k < next.size(); ++k)
      if (next[k].x0 < next[k - 1].x1 + 4) return false;
  }
  cols = std::move(next);
  return true;
}

bool LooksLikeMarker(const std::string& text) {
  if (text.empty() || text.size() > 6) return false;
  const unsigned char c = static_cast<unsigned char>(text[0]);
  if (c >= 0x80) return text.size() <= 4;  // one symbol: a bullet
  const char last = text.back();
  return (std::isdigit(c) || std::isalpha(c) || c == '(') && (last == '.' || last == ')');
}

bool AcceptTextTable(const std::vector<Line>& lines, const std::vector<Row>& rows,
                     const std::vector<Interval>& cols) {
  const size_t nr = rows.size(), nc = cols.size();
  if (nc < 2 || nr < 2 || (nr < 3 && nc < 3)) return false;
  std::vector<double> length(nc, 0);
  std::vector<int> count(nc, 0);
  int markers = 0, firsts = 0;
  for (const Row& row : rows) {
    for (size_t m : row.members) {
      const Rect& b = lines[m].box;
      for (size_t k = 0; k < nc; ++k) {
        if (b.CenterX() < cols[k].x0 || b.CenterX() > cols[k].x1) continue;
        const std::string text = lines[m].Text();
        length[k] += text.size();
        ++count[k];
        if (k == 0) {
          ++firsts;
          markers += LooksLikeMarker(text);
        }
      }
    }
  }
  if (firsts > 0 && markers * 2 > firsts) return false;  // a list with its markers set apart
  int longColumns = 0;
  for (size_t k = 0; k < nc; ++k) {
    const double avg = count[k] ? length[k] / count[k] : 0;
    if (avg > 50) return false;
    longColumns += avg > 22;
  }
  return !(nc == 2 && longColumns == 2);  // two columns of prose
}

TableGrid MakeTextGrid(const Model::Page& page, std::vector<Line>& lines,
                       const std::vector<Row>& rows, const std::vector<Interval>& cols,
                       std::vector<bool>& used) {
  TableGrid grid;
  grid.xs.push_back(cols.front().x0);
  for (size_t k = 1; k < cols.size(); ++k) grid.xs.push_back((cols[k - 1].x1 + cols[k].x0) / 2);
  grid.xs.push_back(cols.back().x1);
  grid.ys.push_back(rows.front().box.y0);
  for (size_t r = 1; r < rows.size(); ++r)
    grid.ys.push_back((rows[r - 1].box.y1 + rows[r].box.y0) / 2);
  grid.ys.push_back(rows.back().box.y1);
  const int nc = static_cast<int>(cols.size());
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < nc; ++c) {
      CellArea cell;
      cell.row = r;
      cell.col = c;
      grid.cells.push_back(std::move(cell));
    }
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (size_t m : rows[r].members) {
      int c = Slot(grid.xs, lines[m].box.CenterX());
      if (c < 0) c = lines[m].box.CenterX() < grid.xs.front() ? 0 : nc - 1;
      grid.cells[r * nc + c].lines.push_back(lines[m]);
      used[m] = true;
    }
  }
  for (CellArea& cell : grid.cells)
    std::sort(cell.lines.begin(), cell.lines.end(),
              [](const Line& a, const Line& b) { return a.baseline < b.baseline; });
  (void)page;
  return grid;
}

}  // namespace

std::vector<TableGrid> FindTextTables(const Model::Page& page, std::vector<Line>& lines) {
  std::vector<size_t> order(lines.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return lines[a].baseline < lines[b].baseline; });
  std::vector<Row> rows;
  for (size_t i : order) {
    const Line& l = lines[i];
    if (!rows.empty() && std::fabs(rows.back().baseline - l.baseline) < 0.35f * l.size) {
      rows.back().members.push_back(i);
      rows.back().box.Include(l.box);
      continue;
    }
    Row row;
    row.members.push_back(i);
    row.baseline = l.baseline;
    row.size = l.size;
    row.box = l.box;
    rows.push_back(std::move(row));
  }
  for (Row& row : rows)
    std::sort(row.members.begin(), row.members.end(),
              [&](size_t a, size_t b) { return lines[a].box.x0 < lines[b].box.x0; });

  std::vector<TableGrid> tables;
  std::vector<bool> used(lines.size(), false);
  std::vector<Row> run;
  std::vector<Interval> cols;
  auto close = [&] {
    while (!run.empty() && run.back().members.size() < 2) run.pop_back();
    if (AcceptTextTable(lines, run, cols))
      tables.push_back(MakeTextGrid(page, lines, run, cols, used));
    run.clear();
    cols.clear();
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    const bool candidate = row.members.size() >= 2;
    const bool near = !run.empty() && row.baseline - run.back().baseline < 2.6f * row.size;
    if (!run.empty() && near) {
      std::vector<Interval> trial = cols;
      // A single piece right below a row continues one of its cells.
      const bool continuation = !candidate &&
                                row.baseline - run.back().baseline < 1.5f * row.size &&
                                AddToColumns(trial, lines, row) && trial.size() == cols.size();
      if ((candidate && AddToColumns(trial, lines, row)) || continuation) {
        cols = std::move(trial);
        if (continuation) {
          run.back().members.push_back(row.members.front());
          run.back().box.Include(row.box);
        } else {
          run.push_back(row);
        }
        continue;
      }
    }
    close();
    if (candidate) {
      run.push_back(row);
      AddToColumns(cols, lines, row);
    }
  }
  close();
  if (!tables.empty()) {
    std::vector<Line> rest;
    for (size_t i = 0; i < lines.size(); ++i)
      if (!used[i]) rest.push_back(std::move(lines[i]));
    lines = std::move(rest);
  }
  return tables;
}

}  // namespace PdfSdk::Layout
