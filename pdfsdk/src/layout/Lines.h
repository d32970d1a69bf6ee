#pragma once
// Text lines as the layout analysis sees them: characters of one baseline
// that belong together (a wide gap starts a new line, so columns and table
// cells never share one), with superscripts and subscripts folded in.
#include <string>
#include <vector>

#include "layout/Layout.h"
#include "pdfsdk/PageModel.h"

namespace PdfSdk::Layout {

struct LChar {
  char32_t code = 0;
  Rect box;
  float baseline = 0;
  float size = 0;
  std::uint16_t font = 0;
  std::uint32_t color = 0;
  VerticalAlign valign = VerticalAlign::Baseline;
  bool mono = false;  // monospace: runs of blanks align text and are kept
  bool underline = false;
  bool strike = false;
};

struct Line {
  std::vector<LChar> chars;  // left to right; single spaces between words
  Rect box;
  float baseline = 0;
  float size = 0;        // the size most characters have
  bool bold = false;     // every letter bold
  float wordGap = 0.3f;  // typical gap between words, in ems
  // Stops for the tab characters among chars (contents lines), at page x.
  std::vector<TabStop> tabs;

  std::string Text() const;
  float FirstWordWidth() const;
};

// Lines of the page in no particular order.
std::vector<Line> BuildLines(const Model::Page& page);
// Recomputes a line's box, size, baseline, spacing and weight after its
// characters changed.
void RefreshLine(Line& line, const Model::Page& page);

// Running headers and footers set their pieces apart ("2" at the left edge,
// the title further in): a line is cut where a gap is wider than two ems and
// three of its word gaps, even where a body line would have kept a number and
// its text together.
std::vector<Line> SplitRunningPieces(std::vector<Line> lines, const Model::Page& page);

// Underlines and strike-through lines drawn as rules (outside tables) go to
// the characters they mark.
void MarkRuledText(const Model::Page& page, const std::vector<Rect>& tables,
                   std::vector<Line>& lines);

bool IsCjk(char32_t c);
bool IsSpace(char32_t c);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace PdfSdk::Layout
