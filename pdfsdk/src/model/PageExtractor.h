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

}  // namespace PdfSdk::Model
