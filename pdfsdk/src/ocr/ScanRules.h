#pragma once
// Rules in the picture of a scanned page: table borders, separators and
// underlines are long thin runs of dark pixels. Given to the page model as
// its rules, they let the table finder build the grid of a scanned table as
// it does for a drawn one.
#include <vector>

#include "ocr/Recognizer.h"
#include "pdfsdk/PageModel.h"

namespace PdfSdk::Ocr {

// Horizontal and vertical rules of image, page space; none inside the
// picture areas given (photographs on the page), and none drawn by the
// letters read from it (underscores, dashes).
std::vector<Model::Rule> FindRules(const PageImage& image, const std::vector<Model::Rect>& pictures,
                                   const std::vector<Model::TextLine>& text);

}  // namespace PdfSdk::Ocr
