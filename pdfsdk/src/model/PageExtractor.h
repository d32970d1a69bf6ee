#pragma once
// Builds the page model of one page with MuPDF.
#include <stdexcept>
#include <string>
#include <type_traits>

#include "Context.h"
#include "pdfsdk/PageModel.h"

namespace PdfSdk::Ocr {
class RecognizedPages;
}

namespace PdfSdk::Model {

struct ExtractOptions {
  bool images = true;
  // Re-encode every image as PNG instead of passing JPEG data through.
  bool pngOnly = false;
  // Leave text that does not run left to right (turned labels) out of the
  // model: a writer that keeps it in a picture of the page.
  bool uprightTextOnly = false;
  // Text recognised on some pages, which takes the place of their own.
  const Ocr::RecognizedPages* recognized = nullptr;
};

// Whether text running in direction (dx, dy) of the model's space reads left
// to right, give or take a few degrees.
inline bool Upright(float dx, float dy) { return dx > 0 && dy <= 0.05f * dx && -dy <= 0.05f * dx; }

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

// Runs the display list through the device that makeDevice returns (called
// inside the MuPDF try, so it may throw MuPDF errors); what names the step in
// the error.
template <typename MakeDevice>
void RunDisplayList(fz_context* ctx, fz_display_list* list, fz_matrix ctm, const char* what,
                    MakeDevice makeDevice) {
  // A MuPDF error unwinds by longjmp, which skips destructors.
  static_assert(std::is_trivially_destructible_v<MakeDevice>);
  fz_device* dev = nullptr;
  char reason[256] = "";
  bool failed = false;
  fz_var(failed);
  fz_var(dev);
  fz_try(ctx) {
    dev = makeDevice();
    fz_run_display_list(ctx, list, dev, ctm, fz_infinite_rect, nullptr);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) { fz_drop_device(ctx, dev); }
  fz_catch(ctx) {
    failed = true;
    fz_strlcpy(reason, fz_caught_message(ctx), sizeof reason);
  }
  if (failed) throw std::runtime_error(std::string(what) + ": " + reason);
}

// From the page's own space (bounds) to the model's: origin at the top left,
// the content turned by turn degrees (Page::turn).
fz_matrix PageMatrix(fz_rect bounds, int turn);

}  // namespace PdfSdk::Model
