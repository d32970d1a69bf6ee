/*
 * Turns frames of separate rules into shaded boxes when they hold code. FindCodeFrames takes the
 * frames FindFrames reports and keeps grids whose rules cluster to exactly two horizontal and two
 * vertical positions. Each kept frame's border is copied from a rule along its top, and the frame
 * stays only if it holds two or more lines, all monospaced.
 */
#include "layout/CodeFrames.h"

#include <algorithm>
#include <cmath>

#include "layout/Listings.h"
#include "layout/TableRules.h"

namespace PdfSdk::Layout {
namespace {

// Clustering merges nearby rule positions, so doubled strokes count once.
std::vector<float> Positions(const std::vector<Segment>& segments) {
  std::vector<float> at;
  for (const Segment& s : segments) at.push_back(s.pos);
  return ClusterPositions(at);
}

// The thickness and colour of the rules along the frame's top.
BorderLine Edge(const Model::Page& page, const Rect& frame) {
  BorderLine edge;
  for (const Model::Rule& r : page.rules) {
    // The first horizontal rule centred on the top edge within kRuleTolerance and overlapping the
    // frame's x-range wins; its height, clamped to 0.25–6 points, is the width.
    if (!r.Horizontal() || std::fabs(r.box.CenterY() - frame.y0) > kRuleTolerance) continue;
    if (r.box.x1 < frame.x0 || r.box.x0 > frame.x1) continue;
    edge.width = std::clamp(r.box.Height(), 0.25f, 6.f);
    edge.color = r.color;
    break;
  }
  return edge;
}

}  // namespace

std::vector<ShadedBox> FindCodeFrames(const Model::Page& page, const std::vector<Line>& lines) {
  std::vector<ShadedBox> out;
  if (std::none_of(lines.begin(), lines.end(), Monospaced)) return out;
  for (const Frame& frame : FindFrames(page)) {
    // Rules on the four sides only; a rule inside makes it a table's grid.
    if (frame.kind != Frame::Kind::Grid || Positions(frame.hs).size() != 2 ||
        Positions(frame.vs).size() != 2)
      continue;
    ShadedBox box;
    box.box = frame.box;
    box.edge = Edge(page, frame.box);
    // No top rule leaves width 0, so the frame is dropped.
    if (!box.edge.Present()) continue;
    int inside = 0;
    bool code = true;
    for (const Line& l : lines) {
      if (!InBox(box, l.box)) continue;
      ++inside;
      code = code && Monospaced(l);
    }
    // An empty frame keeps code true but has inside 0, so it is rejected.
    if (code && inside >= 2) out.push_back(box);
  }
  return out;
}

}  // namespace PdfSdk::Layout
