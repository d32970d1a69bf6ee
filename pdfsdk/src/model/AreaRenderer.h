#pragma once
// Pictures of parts of a page, as the page shows them: a figure drawn with
// vector paths becomes one picture, its labels included.
#include <vector>

#include "Context.h"
#include "pdfsdk/PageModel.h"

namespace PdfSdk::Model {

// Renders each area (in the model's space of the 0-based page index, whose
// content was turned by turn degrees) at dpi into a PNG with a transparent
// background. An area that cannot be encoded comes back without data.
// Throws std::runtime_error when the page cannot be read or drawn.
std::vector<Image> RenderAreas(fz_context* ctx, fz_document* doc, int index, int turn,
                               const std::vector<Rect>& areas, float dpi);

}  // namespace PdfSdk::Model
