#pragma once
// Tables read from the text itself: rows from baselines, columns from the
// gaps that hold on every row and from the edges the cells align on (left,
// right or centred), wrapped cells folded into their row.
#include <string>
#include <vector>

#include "layout/Lines.h"

namespace PdfSdk::Layout {

struct Word {
  std::string text;
  Rect box;
  float size = 0;
  bool bold = false;
  bool mono = false;          // monospaced: by the font, or by letters as wide as the rest
  bool proportional = false;  // narrow or wide letters drawn so
  bool number = false;        // digits with signs, separators, currency or percent
  int chars = 0;
};

// Words of one baseline, left to right.
struct TextRow {
  std::vector<Word> words;
  Rect box;
  float baseline = 0;
  float size = 0;
  bool bold = false;  // every word bold
  int pieces = 0;     // lines it is made of (pieces set apart by wide gaps)
};

// The rows of the lines whose centre lies inside area (all when area is
// empty), top to bottom. Lines marked in skip are left out.
std::vector<TextRow> TextRows(const std::vector<Line>& lines, const Rect& area,
                              const std::vector<bool>& skip);

// How many rows at the top are headings: those above the first row with
// numbers when the rows below hold numbers, else the first row of three or
// more.
size_t LeadingHeadingRows(const std::vector<TextRow>& rows);

// Column bounds (columns + 1 values, the outer ones at x0 and x1) from the
// alignment of rows. fixed: separators drawn as rules, always kept.
// knownHeadings: rows known to be headings from the drawing (above a rule), at
// least; the text shows more where it can.
std::vector<float> FindColumns(const std::vector<TextRow>& rows, float x0, float x1,
                               const std::vector<float>& fixed, size_t knownHeadings = 0);

// A row of the table: text rows first..last (inclusive).
struct RowGroup {
  size_t first = 0, last = 0;
};

// Folds text rows into table rows: a row whose text goes on in some text
// columns while the others stay blank continues the row above, and so do
// values set lower than a row's first line beside its wrapped text. No row
// crosses a y in breaks; rows inside one of the bands are one row.
std::vector<RowGroup> GroupRows(const std::vector<TextRow>& rows, const std::vector<float>& xs,
                                const std::vector<float>& breaks,
                                const std::vector<std::pair<float, float>>& bands);

// A cell of a text row: words first..last, columns col..col + span - 1.
struct RowCell {
  size_t first = 0, last = 0;
  int col = 0, span = 1;
};

// The cells one text row fills: words on both sides of a column bound stay
// in one cell (spanning) only when set as one phrase.
std::vector<RowCell> CellsOfRow(const TextRow& row, const std::vector<float>& xs);

bool LooksNumeric(const std::string& text);

}  // namespace PdfSdk::Layout
