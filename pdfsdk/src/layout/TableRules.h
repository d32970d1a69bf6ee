#pragma once
// The drawn structure tables stand in: rules joined into frames (grids,
// boxes), stacks of horizontal rules of one width (rules above and below a
// heading and at the end), and stacks of fills of one width (zebra rows,
// heading bands).
#include <cstdint>
#include <vector>

#include "pdfsdk/PageModel.h"

namespace PdfSdk::Layout {

using Model::Rect;

constexpr float kRuleTolerance = 2.5f;  // how far apart rules may be and still meet

struct Segment {
  float pos = 0;  // y of a horizontal rule, x of a vertical one
  float a = 0;    // its extent along the other axis
  float b = 0;
  std::uint32_t color = 0;
};

struct Band {
  Rect box;
  std::uint32_t color = 0;
};

// Rules or fills that together may frame one table.
struct Frame {
  enum class Kind : std::uint8_t { Grid, Rules, Bands } kind = Kind::Grid;
  Rect box;
  std::vector<Segment> hs;  // horizontal rules, top to bottom
  std::vector<Segment> vs;  // vertical rules, left to right
  std::vector<Band> bands;  // fills, top to bottom
};

// Frames of the page, in no particular order: connected grids and boxes
// first, then stacks of horizontal rules that no grid uses, then stacks of
// fills.
std::vector<Frame> FindFrames(const Model::Page& page);

// Values within kRuleTolerance of each other, averaged; sorted.
std::vector<float> ClusterPositions(std::vector<float> values);

// True when a segment lies at pos and covers the point at along it.
bool Covers(const std::vector<Segment>& segments, float pos, float at);

}  // namespace PdfSdk::Layout
