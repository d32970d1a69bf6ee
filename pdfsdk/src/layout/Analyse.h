#pragma once
// Layout analysis of one page: header and footer, tables, figures, reading
// order, paragraphs, headings and lists.
#include <map>
#include <string>
#include <vector>

#include "layout/Layout.h"
#include "layout/Lines.h"

namespace PdfSdk::Layout {

// A line in the top or bottom margin zone, to compare with neighbour pages.
struct MarginLine {
  bool top = false;
  float baseline = 0;
  std::string text;  // digits folded to '#', lower case, single blanks
};

struct PreparedPage {
  Model::Page page;
  std::vector<Line> lines;
  std::vector<MarginLine> margins;
};

PreparedPage Prepare(Model::Page page);

// Character counts per size across the pages seen so far: the most common
// size is the body text size that headings are measured against.
class DocumentStats {
 public:
  void Add(const std::vector<Line>& lines);
  float BodySize() const;

 private:
  std::map<int, long> counts_;  // size in tenths of a point -> characters
};

// What a writer asks of the analysis.
struct AnalyseOptions {
  // Text on and beside a figure drawn with paths stays text, for a writer
  // that shows the drawing without it; otherwise the figure's picture shows
  // that text and the layout leaves it out.
  bool figureText = false;
};

// prev and next are the margin lines of the pages before and after (null at
// the ends; a book's sides alternate, so two on each side): lines repeated
// there are the running header and footer. openColumns: the column bounds of
// a table the page before ends with, which may go on at the top of this one.
PageLayout Analyse(PreparedPage& page, const std::vector<MarginLine>* prev,
                   const std::vector<MarginLine>* next, DocumentStats& stats,
                   const AnalyseOptions& options = {}, const std::vector<float>& openColumns = {});

}  // namespace PdfSdk::Layout
