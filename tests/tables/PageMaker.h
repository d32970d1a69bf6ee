#pragma once
// Page models built by hand: text set in a proportional font (narrow and wide
// letters as a real font draws them), rules and fills, placed in points from
// the top of the page.
#include <string>
#include <vector>

#include "layout/Tables.h"
#include "pdfsdk/PageModel.h"

namespace tabletest {

enum class Anchor { Left, Right, Center };

struct PageMaker {
  PdfSdk::Model::Page page;
  PageMaker();
  // Text whose anchor (left end, right end or middle) is at x.
  void Text(float x, float baseline, const std::string& text, Anchor anchor = Anchor::Left,
            bool bold = false, float size = 10);
  void Courier(float x, float baseline, const std::string& text, float size = 10);
  // Text turned to read up the page from its foot at (x, foot).
  void Upward(float x, float foot, const std::string& text, float size = 10);
  void Rule(float x0, float y0, float x1, float y1);
  void Fill(float x0, float y0, float x1, float y1, std::uint32_t color);
  static float Width(const std::string& text, float size = 10);

  // openColumns: those of a table that ran off the foot of the page before.
  PdfSdk::Layout::TableFinding Find(const std::vector<float>& openColumns = {});

 private:
  // font: 0 Helvetica, 1 Helvetica-Bold, 2 Courier; upward: turned to read
  // up the page, baseline then being the foot of the text.
  void Set(float x, float baseline, const std::string& text, float size, int font,
           bool upward = false);
};

// A table's cells as text, by row and column of their anchors ("" where no
// cell starts); a cell spanning columns is written "text|span".
std::vector<std::vector<std::string>> Cells(const PdfSdk::Layout::TableGrid& grid);

}  // namespace tabletest
