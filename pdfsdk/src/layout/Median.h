#pragma once
#include <vector>

namespace PdfSdk::Layout {

// The middle value of v (the upper one of an even count); fallback when v is
// empty.
float Median(std::vector<float> v, float fallback = 0);

}  // namespace PdfSdk::Layout
