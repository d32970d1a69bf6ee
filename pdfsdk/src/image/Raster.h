#pragma once
// An 8-bit image in memory as the encoders take it: gray, gray+alpha, RGB or
// RGBA, rows top to bottom.
#include <cstddef>
#include <cstdint>

namespace PdfSdk::detail {

struct Raster {
  int width = 0;
  int height = 0;
  int components = 3;  // 1 gray, 2 gray+alpha, 3 RGB, 4 RGBA
  std::ptrdiff_t stride = 0;
  const std::uint8_t* samples = nullptr;
  int dpi = 72;
  // Photographs and scans rather than rendered text and drawings: worth
  // the encoders' prediction filters.
  bool continuousTone = false;

  bool HasAlpha() const { return components == 2 || components == 4; }
  const std::uint8_t* Row(int y) const { return samples + stride * y; }
};

}  // namespace PdfSdk::detail
