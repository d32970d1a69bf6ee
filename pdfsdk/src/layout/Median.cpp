/*
 * Finds the middle element with a partial sort on the function's own copy of v, so the caller's
 * vector keeps its order.
 */
#include "layout/Median.h"

#include <algorithm>
#include <cstddef>

namespace PdfSdk::Layout {

float Median(std::vector<float> v, float fallback) {
  if (v.empty()) return fallback;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace PdfSdk::Layout
