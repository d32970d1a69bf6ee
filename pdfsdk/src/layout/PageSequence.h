#pragma once
// Walks the chosen pages of a document one at a time, keeping only the page
// at hand and the two after it (running headers and footers are the lines
// the pages around repeat, two on each side, as books alternate theirs), so
// memory does not grow with the page count.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Context.h"
#include "layout/Analyse.h"
#include "layout/EntryLinks.h"
#include "model/PageExtractor.h"

namespace PdfSdk::Layout {

class PageSequence {
 public:
  // pages: 1-based page numbers in the order wanted. Figures drawn with
  // paths get their pictures unless the analysis keeps their text as text.
  PageSequence(fz_context* ctx, fz_document* doc, std::vector<int> pages,
               Model::ExtractOptions options, AnalyseOptions analyse = {});

  // The next page's layout and model (the writers take images from it);
  // false after the last page. A page that cannot be read comes back empty,
  // with a text in warning.
  bool Next(PageLayout& layout, Model::Page& page, std::string& warning);

 private:
  PreparedPage Load(size_t position, std::string& warning);
  // Pictures of the figures drawn with paths, from the page itself.
  void RenderFigures(PageLayout& layout, Model::Page& page, std::string& warning);
  // Contents entries of a page without link annotations lead where the
  // outline's headings of the same titles do.
  void LinkByOutline(PageLayout& layout);

  fz_context* ctx_;
  fz_document* doc_;
  std::vector<int> pages_;
  Model::ExtractOptions options_;
  AnalyseOptions analyse_;
  size_t position_ = 0;
  struct Loaded {
    PreparedPage page;
    std::string warning;
  };
  std::deque<Loaded> ahead_;                    // from the page at hand on
  std::deque<std::vector<MarginLine>> behind_;  // of the pages before, the nearest first
  DocumentStats stats_;
  std::vector<float> openColumns_;       // of the table the last page ended with
  std::optional<OutlineLinks> outline_;  // read when a contents page first needs it
};

}  // namespace PdfSdk::Layout
