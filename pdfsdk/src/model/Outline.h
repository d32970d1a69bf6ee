#pragma once
// The document's outline (bookmarks): the headings a reader can jump to,
// in document order.
#include <string>
#include <vector>

#include "Context.h"

namespace PdfSdk::Model {

struct OutlineEntry {
  std::string title;
  int page = 0;   // 1-based
  float top = 0;  // top of the view it opens, in that page's space
};

// Every entry that leads to a page of the document, nested ones after their
// parent. A document without an outline, or whose outline cannot be read,
// gives none: the outline only adds to the text.
std::vector<OutlineEntry> LoadOutline(fz_context* ctx, fz_document* doc);

}  // namespace PdfSdk::Model
