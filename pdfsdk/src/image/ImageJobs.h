#pragma once
// The two jobs of PdfToImageConverterBase.
#include <functional>
#include <optional>
#include <string>

#include "pdfsdk/Converter.h"

namespace PdfSdk::detail {

struct ImageJob {
  std::string source;
  std::string password;
  std::optional<PageRange> range;
  std::string folder;  // created when missing
  std::string title;   // stem of the output names
  int outputType = 3;  // rendering only: 1 BMP, 2 JPEG, 3 PNG, 4 TIFF, 5 GIF
  int dpi = 150;
  int overwriteMode = 0;
  // Run on the calling thread.
  std::function<void(int done, int total)> progress;
  std::function<void(const std::string& message)> warning;  // also logged
  std::function<bool()> cancelled;
};

// The most pixels a rendered page or an extracted image may have; larger
// pages are rendered at a lower resolution, larger images are skipped.
inline constexpr long long kMaxPixels = 40'000'000;

// One file per page: "<title>_<page>.<ext>", page numbers 1-based.
ConversionResult RenderPages(const ImageJob& job);

// Every image XObject of the pages, once, as "<title>_image_<n>.png" with n
// counting from 1 in order of first use.
ConversionResult ExtractImages(const ImageJob& job);

}  // namespace PdfSdk::detail
