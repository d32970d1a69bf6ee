#pragma once
// Rewrites a page's content stream with marked content: every text-showing
// operator, image and drawing is wrapped in a sequence whose MCID ties it to
// the structure element that stands where it is drawn (drawings only to
// figures); what stands in none (running headers, rules, page furniture)
// becomes an artifact. Forms outside figures stay unmarked: the text they
// may hold is content. The page's own marked content is dropped, except
// optional content, which keeps the page looking as it did.
#include <functional>
#include <string>

#include "Context.h"

namespace PdfSdk::Tagged {

// Where a piece of content was drawn, in the page model's coordinates.
struct Placement {
  fz_rect box = fz_empty_rect;
  fz_point centre{};
  bool image = false;
};

// The structure element (an index of the caller's) content at placement
// belongs to, and its tag; -1 for an artifact.
struct Target {
  int element = -1;
  std::string tag;
};
using TargetFinder = std::function<Target(const Placement&)>;

// What a page's rewritten content marks: for each MCID from 0 on, the
// element it belongs to.
struct MarkedPage {
  fz_buffer* contents = nullptr;  // owned by the caller (fz_drop_buffer)
  std::vector<int> mcids;
};

// Reads page's content (through ctm, the PDF space to the page model) and
// returns it marked. Throws (fz_throw) as MuPDF does.
MarkedPage MarkPageContent(fz_context* ctx, pdf_document* doc, pdf_page* page, fz_matrix ctm,
                           const TargetFinder& find);

}  // namespace PdfSdk::Tagged
