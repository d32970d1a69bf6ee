/*
 * Flattens the document's outline tree into a list in reading order, keeping only entries that
 * have a title and lead to a page number MuPDF can resolve. Page numbers become 1-based, and a
 * target top that is not a finite number becomes 0.
 */
#include "model/Outline.h"

#include <cmath>

#include "model/Holders.h"

namespace PdfSdk::Model {
namespace {

using OutlineHolder = Holder<fz_outline, fz_drop_outline>;

// Any MuPDF error while resolving the location is turned into -1, which the caller treats as "no
// page", so one bad entry drops only itself.
int PageNumberOf(fz_context* ctx, fz_document* doc, fz_location location) {
  int number = -1;
  fz_var(number);
  fz_try(ctx) { number = fz_page_number_from_location(ctx, doc, location); }
  fz_catch(ctx) { number = -1; }
  return number;
}

}  // namespace

std::vector<OutlineEntry> LoadOutline(fz_context* ctx, fz_document* doc) {
  OutlineHolder outline(ctx);
  fz_try(ctx) { outline.ptr = fz_load_outline(ctx, doc); }
  fz_catch(ctx) { return {}; }
  std::vector<OutlineEntry> out;
  // Depth first without recursion: a hostile outline may nest deeply.
  std::vector<const fz_outline*> pending;
  // An empty outline leaves the stack empty and gives an empty list.
  if (outline.ptr != nullptr) pending.push_back(outline.ptr);
  while (!pending.empty()) {
    const fz_outline* item = pending.back();
    pending.pop_back();
    // The sibling is pushed before the child, so the child is popped first: each entry's subtree
    // is listed before its next sibling, and parents come before their children.
    if (item->next != nullptr) pending.push_back(item->next);
    if (item->down != nullptr) pending.push_back(item->down);
    const int page = PageNumberOf(ctx, doc, item->page);
    if (page < 0 || item->title == nullptr) continue;
    // MuPDF numbers pages from 0. A NaN or infinite y is stored as 0 so the entry still opens the
    // top of its page.
    out.push_back({item->title, page + 1, std::isfinite(item->y) ? item->y : 0.f});
  }
  return out;
}

}  // namespace PdfSdk::Model
