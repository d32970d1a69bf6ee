#pragma once
// Turns one image file into the PDF images it holds (every page of a TIFF).
#include <string>
#include <vector>

#include "PdfImage.h"

namespace marrowkit {

// Throws std::runtime_error with a readable reason when the file cannot be
// read or does not decode.
std::vector<PdfImage> LoadImageFile(const std::string& path);

// Format readers used by LoadImageFile; data is the whole file, or for a
// JPEG at least its start (false when that holds no complete header).
bool ReadJpeg(const std::string& path, const std::string& data, std::uint64_t fileSize,
              PdfImage& image);
// PNG: passed through (IDAT data with its predictor) when the PDF can show it
// as it is; decoded and re-encoded otherwise (alpha, transparency keys,
// interlacing).
PdfImage ReadPng(const std::string& data);

// Dots per inch; 0 when the file does not say.
struct Resolution {
  double x = 0;
  double y = 0;
};
// The resolution of each page of a TIFF file, in file order.
std::vector<Resolution> TiffResolutions(const std::string& data);

}  // namespace marrowkit
