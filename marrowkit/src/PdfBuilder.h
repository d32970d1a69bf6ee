#pragma once
// Writes a PDF with one page per image, each page the image's size at its
// resolution.
#include <cstdio>
#include <vector>

#include "PdfImage.h"

namespace marrowkit {

// Throws on failure (qpdf's exceptions, or std::runtime_error when a file
// that is copied in changed since it was read).
void WriteImagePdf(const std::vector<PdfImage>& images, std::FILE* out);

}  // namespace marrowkit
