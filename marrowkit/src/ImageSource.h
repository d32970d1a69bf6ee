#pragma once
// Turns one image file into the PDF images it holds (every page of a TIFF).
#include <string>
#include <vector>

#include "PdfImage.h"

namespace marrowkit {

// Throws std::runtime_error with a readable reason when the file cannot be
// read or does not decode. JPEG and JPEG 2000 data stays in its file until
// the PDF is written.
std::vector<PdfImage> LoadImageFile(const std::string& path);

// Format readers used by LoadImageFile; data is the whole file, or for a
// JPEG at least its start (false when that holds no complete header).
bool ReadJpeg(const std::string& path, const std::string& data, std::uint64_t fileSize,
              PdfImage& image);
// PNG: passed through (IDAT data with its predictor) when the PDF can show it
// as it is; decoded and re-encoded otherwise (alpha, transparency keys,
// interlacing).
PdfImage ReadPng(const std::string& data);

// The most pixels an image to decode may have: a small file can declare a
// huge image, which must fail instead of exhausting memory.
inline constexpr double kMaxDecodedPixels = 100e6;

struct TiffPage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double xres = 0;  // dots per inch; 0 when the page does not say
  double yres = 0;
};
// The size and resolution of each page of a TIFF file, in file order.
std::vector<TiffPage> TiffPages(const std::string& data);

}  // namespace marrowkit
