#pragma once
// Lets paragraphs run on across page ends: holds each page back until the
// next one is known, and moves the next page's first paragraph into the
// held page's last one when it reads on from it.
#include <optional>
#include <string>

#include "layout/PageSequence.h"

namespace PdfSdk::Layout {

class PageJoiner {
 public:
  explicit PageJoiner(PageSequence& pages) : pages_(pages) {}
  // As PageSequence::Next.
  bool Next(PageLayout& layout, Model::Page& page, std::string& warning);

 private:
  struct Held {
    PageLayout layout;
    Model::Page page;
    std::string warning;
  };
  bool Pull(Held& into);

  PageSequence& pages_;
  std::optional<Held> held_;
  bool started_ = false;
};

}  // namespace PdfSdk::Layout
