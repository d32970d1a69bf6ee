#pragma once
// Axial and radial shadings as the gradient fills of shapes.
#include "slides/PageDrawing.h"

namespace PdfSdk::Slides {

// Fills shape (of box `area`, page space) with shade drawn at ctm: the
// colours at each share of the way across the area. False when the shading
// has no such form: another kind, a radial one whose circles are not
// concentric around a point or are squeezed by ctm, or one that leaves
// part of area unpainted.
bool AsGradient(fz_context* ctx, fz_shade* shade, fz_matrix ctm, fz_color_params params,
                Shape& shape);

}  // namespace PdfSdk::Slides
