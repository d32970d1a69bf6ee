#include "layout/PageJoiner.h"

#include <algorithm>
#include <cmath>

#include "layout/Paragraphs.h"

namespace PdfSdk::Layout {
namespace {

// A table that goes on at the top of the next page has the same columns: as
// many, at about the same places. Columns read from the text move with the
// widest value and the headings on each page, by up to half a column.
// A heading alone at the foot of a page may stand left or right of its
// columns' values (set left over numbers set right): each of its bounds
// needs only to fall within the two columns beside it.
bool SameColumns(const Table& a, const Table& b) {
  if (a.ruled != b.ruled || a.xs.size() != b.xs.size()) return false;
  const size_t n = a.xs.size();
  const bool heading = !a.ruled && a.Rows() == 1 && a.headingRows == 1;
  for (size_t i = 0; i < n; ++i) {
    if (heading && i > 0 && i + 1 < n) {
      if (a.xs[i] <= b.xs[i - 1] || a.xs[i] >= b.xs[i + 1]) return false;
      continue;
    }
    float slack = 3;
    if (!a.ruled) {
      const size_t l = std::max<size_t>(i, 1), r = std::min(i + 1, n - 1);
      slack = std::max(3.f, 0.5f * std::min(a.xs[l] - a.xs[l - 1], a.xs[r] - a.xs[r - 1]));
    }
    if (std::fabs(a.xs[i] - b.xs[i]) > slack) return false;
  }
  return true;
}

std::vector<std::string> RowTexts(const Table& t, int row) {
  std::vector<std::string> texts;
  for (const Cell& c : t.cells) {
    if (c.row != row) continue;
    if (c.rowSpan > 1) return {};  // not a plain heading row
    std::string text;
    for (const Paragraph& p : c.paragraphs) text += p.Text() + "\n";
    texts.push_back(text);
  }
  return texts;
}

Cell* CellAt(Table& t, int row, int col) {
  for (Cell& c : t.cells)
    if (c.row == row && c.col == col) return &c;
  return nullptr;
}

// When the page end cut a row's wrapped text, next's first row holds only
// the rest of it: text that reads on from the cells above in their columns,
// all else blank. Moves that text into t's last row; false when next's
// first row is a row of its own.
bool JoinCutRow(Table& t, const Table& next) {
  std::vector<std::pair<Cell*, const Cell*>> moves;
  for (const Cell& c : next.cells) {
    if (c.row != 0 || c.paragraphs.empty()) continue;
    Cell* above = CellAt(t, t.Rows() - 1, c.col);
    if (c.rowSpan != 1 || above == nullptr || above->colSpan != c.colSpan ||
        above->paragraphs.empty() || !Continues(above->paragraphs.back(), c.paragraphs.front()))
      return false;
    moves.emplace_back(above, &c);
  }
  if (moves.empty()) return false;
  for (auto& [above, rest] : moves) {
    ContinueParagraph(above->paragraphs.back(), rest->paragraphs.front());
    above->paragraphs.insert(above->paragraphs.end(), rest->paragraphs.begin() + 1,
                             rest->paragraphs.end());
  }
  return true;
}

// Appends next's rows to t; a heading row the page repeated is left out, and
// so is a row's text cut off by the page end, which goes to its row.
void AppendRows(Table& t, const Table& next) {
  const std::vector<std::string> heading = RowTexts(t, 0);
  const bool repeated = next.Rows() > 1 && !heading.empty() && RowTexts(next, 0) == heading;
  const int skip = repeated || (next.Rows() > 1 && JoinCutRow(t, next)) ? 1 : 0;
  const int offset = t.Rows() - skip;
  t.repeatsHeading = t.repeatsHeading || repeated;
  // A heading alone at the foot of a page: its rows set the columns.
  if (t.Rows() == 1 && t.headingRows == 1) t.xs = next.xs;
  for (const Cell& c : next.cells) {
    if (c.row < skip) continue;
    Cell moved = c;
    moved.row += offset;
    t.cells.push_back(std::move(moved));
  }
  for (size_t k = skip + 1; k < next.ys.size(); ++k)
    t.ys.push_back(t.ys.back() + next.ys[k] - next.ys[k - 1]);
}

}  // namespace

bool PageJoiner::Pull(Held& into) { return pages_.Next(into.layout, into.page, into.warning); }

bool PageJoiner::Next(PageLayout& layout, Model::Page& page, std::string& warning) {
  if (!started_) {
    started_ = true;
    Held first;
    if (Pull(first)) held_ = std::move(first);
  }
  if (!held_) return false;
  Held next;
  const bool more = Pull(next);
  if (more && !held_->layout.blocks.empty() && !next.layout.blocks.empty()) {
    Block& last = held_->layout.blocks.back();
    Block& first = next.layout.blocks.front();
    bool joined = false;
    if (last.kind == BlockKind::Paragraph && first.kind == BlockKind::Paragraph &&
        Continues(last.paragraph, first.paragraph)) {
      ContinueParagraph(last.paragraph, first.paragraph);
      joined = true;
    } else if (last.kind == BlockKind::Table && first.kind == BlockKind::Table &&
               SameColumns(last.table, first.table)) {
      AppendRows(last.table, first.table);
      joined = true;
    }
    if (joined) {
      next.layout.blocks.erase(next.layout.blocks.begin());
      next.layout.continuesPrevious = true;
    }
  }
  layout = std::move(held_->layout);
  page = std::move(held_->page);
  warning = std::move(held_->warning);
  if (more)
    held_ = std::move(next);
  else
    held_.reset();
  return true;
}

}  // namespace PdfSdk::Layout
