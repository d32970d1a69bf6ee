#pragma once
// Builds the page model of one page with MuPDF.
#include "Context.h"
#include "pdfsdk/PageModel.h"

namespace PdfSdk::Model {

struct ExtractOptions {
  bool images = true;
  // Re-encode every image as PNG instead of passing JPEG data through.
  bool pngOnly = false;
};

// index is 0-based. Throws std::runtime_error when the page cannot be read.
Page ExtractPage(fz_context* ctx, fz_document* doc, int index, const ExtractOptions& options);

// A page's display list, for passes that run the page's content again
// without parsing it again.
class PageDisplayList {
 public:
  // index is 0-based. Throws std::runtime_error when the page cannot be read.
  PageDisplayList(fz_context* ctx, fz_document* doc, int index);
  ~PageDisplayList();
  PageDisplayList(const PageDisplayList&) = delete;
  PageDisplayList& operator=(const PageDisplayList&) = delete;

  fz_display_list* List() const { return list_; }
  fz_rect Bounds() const { return bounds_; }
  int Rotation() const { return rotation_; }

 private:
  fz_context* ctx_;
  fz_display_list* list_ = nullptr;
  fz_rect bounds_{0, 0, 0, 0};
  int rotation_ = 0;
};

// From the page's own space (bounds) to the model's: origin at the top left,
// the content turned by turn degrees (Page::turn).
fz_matrix PageMatrix(fz_rect bounds, int turn);

}  // namespace PdfSdk::Model
