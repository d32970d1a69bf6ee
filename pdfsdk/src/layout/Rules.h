#pragma once
// Horizontal rules that stand on their own: under a running header, between
// sections, above footnotes, on title pages. They become paragraph borders
// as a word processor draws them: the rule under a running header is its
// bottom border, a rule right under or over a paragraph that it spans is
// that paragraph's border, and any other rule is an empty paragraph with a
// border of its own. They never become pictures.
#include <vector>

#include "layout/Paragraphs.h"

namespace PdfSdk::Layout {

struct HorizontalRule {
  Rect box;
  std::uint32_t color = 0;
};

// The page's free-standing horizontal rules, top to bottom. taken: tables,
// figures and boxes, whose lines are theirs; text: the boxes of every line
// of text, whose underlines, strokes and fraction bars are not rules.
std::vector<HorizontalRule> FindRules(const Model::Page& page, const std::vector<Rect>& taken,
                                      const std::vector<Rect>& text);

// Turns the rules into borders of layout's header, footer and blocks, or
// into paragraphs of their own among the blocks. regions: for each block,
// the region (column) its indents count from.
void PlaceRules(const std::vector<HorizontalRule>& rules, std::vector<Region>& regions,
                PageLayout& layout);

// For pages written block by block where each stands: a header's or
// footer's paragraph that only draws a rule becomes a block again, so the
// rule stays where the page has it rather than where the margins put it.
void RulesToBlocks(PageLayout& layout);

}  // namespace PdfSdk::Layout
