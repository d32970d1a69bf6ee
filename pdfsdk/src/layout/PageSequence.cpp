/*
 * Loads each chosen page through the extractor, applies recognised text when the options carry it,
 * and prepares it, keeping a window of prepared pages ahead and the margin lines of up to two
 * pages behind. Next hands the analysis the margin lines of both sides so repeated headers and
 * footers can be matched. It also carries the column positions of an unruled table that ends a
 * page into the next page's analysis, links contents entries through the outline when the page has
 * no links, and renders path-drawn figures to pictures. A page that fails to load becomes an empty
 * page with a warning, so the walk goes on to the end.
 */
#include "layout/PageSequence.h"

#include <algorithm>
#include <exception>

#include "model/AreaRenderer.h"
#include "model/Outline.h"
#include "ocr/PageRecognition.h"

namespace PdfSdk::Layout {
namespace {

// Figures drawn with paths become pictures at twice the page's own
// resolution (72 units per inch), never above 300 dpi.
constexpr float kFigureDpi = 144.f;

}  // namespace

PageSequence::PageSequence(fz_context* ctx, fz_document* doc, std::vector<int> pages,
                           Model::ExtractOptions options, AnalyseOptions analyse)
    : ctx_(ctx), doc_(doc), pages_(std::move(pages)), options_(options), analyse_(analyse) {}

// Page numbers are 1-based while the extractor takes a 0-based index. Any std::exception from
// extraction, recognition or preparation becomes a warning naming the page, and the page then
// comes back empty.
PreparedPage PageSequence::Load(size_t position, std::string& warning) {
  const int number = pages_[position];
  try {
    Model::Page page = Model::ExtractPage(ctx_, doc_, number - 1, options_);
    if (options_.recognized != nullptr) options_.recognized->ApplyTo(page);
    return Prepare(std::move(page));
  } catch (const std::exception& e) {
    warning = "page " + std::to_string(number) + ": " + e.what();
  }
  // The empty page keeps its number; a fixed width and height give the analysis a page area even
  // with no content.
  Model::Page empty;
  empty.number = number;
  empty.width = 612;
  empty.height = 792;
  return Prepare(std::move(empty));
}

bool PageSequence::Next(PageLayout& layout, Model::Page& page, std::string& warning) {
  warning.clear();
  if (position_ >= pages_.size()) return false;
  constexpr size_t kAround = 2;
  // Tops the window up to the page at hand plus kAround pages after it, three pages while that
  // many remain, so the page at hand is always at the front.
  while (ahead_.size() <= kAround && position_ + ahead_.size() < pages_.size()) {
    Loaded next;
    next.page = Load(position_ + ahead_.size(), next.warning);
    ahead_.push_back(std::move(next));
  }
  PreparedPage current = std::move(ahead_.front().page);
  warning = std::move(ahead_.front().warning);
  ahead_.pop_front();
  std::vector<MarginLine> before, after;
  for (const std::vector<MarginLine>& lines : behind_)
    before.insert(before.end(), lines.begin(), lines.end());
  for (const Loaded& next : ahead_)
    after.insert(after.end(), next.page.margins.begin(), next.page.margins.end());
  std::vector<MarginLine> mine = current.margins;
  // Null rather than empty lists tell the analysis there are no pages on that side, as at the
  // first and last pages; openColumns_ still holds the previous page's last table columns here.
  layout = Analyse(current, behind_.empty() ? nullptr : &before, ahead_.empty() ? nullptr : &after,
                   stats_, analyse_, openColumns_);
  // A full grid goes on as a grid, which the next page shows by itself.
  openColumns_.clear();
  // Only an unruled table that ends the page passes its columns on; any other ending leaves
  // openColumns_ empty for the next page.
  if (!layout.blocks.empty() && layout.blocks.back().kind == BlockKind::Table &&
      !layout.blocks.back().table.ruled)
    openColumns_ = layout.blocks.back().table.xs;
  if (current.page.links.empty()) LinkByOutline(layout);
  page = std::move(current.page);
  if (!analyse_.figureText) RenderFigures(layout, page, warning);
  // behind_ keeps the nearest page first and at most kAround pages, so before lists the previous
  // page's margin lines ahead of those of the page before it.
  behind_.push_front(std::move(mine));
  if (behind_.size() > kAround) behind_.pop_back();
  ++position_;
  return true;
}

void PageSequence::LinkByOutline(PageLayout& layout) {
  const bool contents = std::any_of(layout.blocks.begin(), layout.blocks.end(), [](const Block& b) {
    return b.kind == BlockKind::Paragraph && IsContentsEntry(b.paragraph);
  });
  if (!contents) return;
  // The outline is read once, at the first page with a contents entry, and reused for every later
  // one.
  if (!outline_) outline_.emplace(Model::LoadOutline(ctx_, doc_));
  outline_->Link(layout.blocks);
}

void PageSequence::RenderFigures(PageLayout& layout, Model::Page& page, std::string& warning) {
  std::vector<Block*> figures;
  std::vector<Rect> areas;
  for (Block& b : layout.blocks)
    if (b.kind == BlockKind::Figure && b.figure.drawn && b.figure.image < 0) {
      figures.push_back(&b);
      areas.push_back(b.box);
    }
  if (figures.empty()) return;
  std::vector<Model::Image> pictures;
  try {
    pictures = Model::RenderAreas(ctx_, doc_, page.number - 1, page.turn, areas, kFigureDpi);
  } catch (const std::exception& e) {
    // A render failure keeps any earlier load warning, sets one only when none is there, and
    // leaves every figure without a picture.
    if (warning.empty()) warning = "page " + std::to_string(page.number) + ": " + e.what();
    return;
  }
  // Extra pictures or extra figures are ignored, and an empty picture leaves its figure's image
  // index as it was. Each stored picture's index is its position in page.images.
  for (size_t i = 0; i < pictures.size() && i < figures.size(); ++i) {
    if (pictures[i].data.empty()) continue;
    figures[i]->figure.image = static_cast<int>(page.images.size());
    page.images.push_back(std::move(pictures[i]));
  }
}

}  // namespace PdfSdk::Layout
