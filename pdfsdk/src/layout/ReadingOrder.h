#pragma once
// Reading order of the things on a page: full-width parts top to bottom,
// and where the page splits into columns, each column top to bottom before
// the next one.
#include <vector>

#include "layout/Layout.h"

namespace PdfSdk::Layout {

struct FlowItem {
  enum class Kind { Line, Table, Figure, Listing } kind = Kind::Line;
  size_t index = 0;  // into the caller's list of that kind
  Rect box;
  int section = 0;  // items of one section and column flow together
  int column = 0;
  float regionX0 = 0, regionX1 = 0;  // the column (or the body) the item stands in
};

// Orders items in place. bodyX0/bodyX1: the horizontal extent of the body.
void OrderForReading(std::vector<FlowItem>& items, float bodyX0, float bodyX1);

}  // namespace PdfSdk::Layout
