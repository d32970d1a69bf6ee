#include "layout/PageJoiner.h"

#include "layout/Paragraphs.h"

namespace PdfSdk::Layout {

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
    if (last.kind == BlockKind::Paragraph && first.kind == BlockKind::Paragraph &&
        Continues(last.paragraph, first.paragraph)) {
      ContinueParagraph(last.paragraph, first.paragraph);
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
