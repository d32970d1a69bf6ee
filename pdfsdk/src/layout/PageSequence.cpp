#include "layout/PageSequence.h"

#include <exception>

namespace PdfSdk::Layout {

PageSequence::PageSequence(fz_context* ctx, fz_document* doc, std::vector<int> pages,
                           Model::ExtractOptions options)
    : ctx_(ctx), doc_(doc), pages_(std::move(pages)), options_(options) {}

PreparedPage PageSequence::Load(size_t position, std::string& warning) {
  const int number = pages_[position];
  try {
    return Prepare(Model::ExtractPage(ctx_, doc_, number - 1, options_));
  } catch (const std::exception& e) {
    warning = "page " + std::to_string(number) + ": " + e.what();
  }
  Model::Page empty;
  empty.number = number;
  empty.width = 612;
  empty.height = 792;
  return Prepare(std::move(empty));
}

bool PageSequence::Next(PageLayout& layout, Model::Page& page, std::string& warning) {
  warning.clear();
  if (position_ >= pages_.size()) return false;
  PreparedPage current;
  if (ahead_) {
    current = std::move(*ahead_);
    warning = std::move(aheadWarning_);
    ahead_.reset();
  } else {
    current = Load(position_, warning);
  }
  if (position_ + 1 < pages_.size()) {
    aheadWarning_.clear();
    ahead_ = Load(position_ + 1, aheadWarning_);
  }
  std::vector<MarginLine> mine = current.margins;
  layout = Analyse(current, hasPrevious_ ? &previous_ : nullptr,
                   ahead_ ? &ahead_->margins : nullptr, stats_);
  page = std::move(current.page);
  previous_ = std::move(mine);
  hasPrevious_ = true;
  ++position_;
  return true;
}

}  // namespace PdfSdk::Layout
