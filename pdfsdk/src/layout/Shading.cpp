#include "layout/Shading.h"

#include <algorithm>
#include <cmath>

namespace PdfSdk::Layout {
namespace {

constexpr float kEdgeTolerance = 2.5f;  // how far an outline may stand from the fill's edge
constexpr float kThin = 3.f;            // thinner boxes are rules
constexpr float kMaxSpace = 31.f;       // word processors keep borders this close to the text

float Area(const Rect& r) { return std::max(0.f, r.Width()) * std::max(0.f, r.Height()); }

float ShareInside(const Rect& r, const Rect& area) {
  const Rect i{std::max(r.x0, area.x0), std::max(r.y0, area.y0), std::min(r.x1, area.x1),
               std::min(r.y1, area.y1)};
  const float a = Area(r);
  return a > 0 ? Area(i) / a : 0.f;
}

bool Near(const Rect& a, const Rect& b, float tol) {
  return std::fabs(a.x0 - b.x0) <= tol && std::fabs(a.y0 - b.y0) <= tol &&
         std::fabs(a.x1 - b.x1) <= tol && std::fabs(a.y1 - b.y1) <= tol;
}

// The stroke drawn around box, if any: a stroked rectangle on its edges, or
// rules along all four of them.
BorderLine Outline(const Model::Page& page, const Rect& box) {
  BorderLine edge;
  for (const Model::Drawing& d : page.drawings) {
    // A stroke's box reaches half its width beyond the path.
    if (!d.stroked || !d.rectangle || !Near(d.box, box, kEdgeTolerance + 1.5f)) continue;
    edge.color = d.color;
    edge.width = std::clamp((d.box.Width() - box.Width()), 0.25f, 6.f);
    break;
  }
  int sides = 0;
  float top = 0;
  std::uint32_t color = 0;
  for (const Model::Rule& r : page.rules) {
    const Rect& b = r.box;
    const bool h = b.Width() >= 0.8f * box.Width() && b.x0 >= box.x0 - kEdgeTolerance &&
                   b.x1 <= box.x1 + kEdgeTolerance;
    const bool v = b.Height() >= 0.8f * box.Height() && b.y0 >= box.y0 - kEdgeTolerance &&
                   b.y1 <= box.y1 + kEdgeTolerance;
    if (h && std::fabs(b.CenterY() - box.y0) <= kEdgeTolerance) sides |= 1, top = b.Height();
    if (h && std::fabs(b.CenterY() - box.y1) <= kEdgeTolerance) sides |= 2;
    if (v && std::fabs(b.CenterX() - box.x0) <= kEdgeTolerance) sides |= 4;
    if (v && std::fabs(b.CenterX() - box.x1) <= kEdgeTolerance) sides |= 8;
    if (h || v) color = r.color;
  }
  if (sides == 15) {
    if (!edge.Present()) edge.color = color;
    edge.width = std::clamp(top, 0.25f, 6.f);
  }
  return edge;
}

}  // namespace

bool InBox(const ShadedBox& box, const Rect& line) {
  const Rect& b = box.box;
  return ShareInside(line, b) > 0.6f && line.CenterX() > b.x0 && line.CenterX() < b.x1 &&
         line.CenterY() > b.y0 && line.CenterY() < b.y1;
}

// The page's rectangles, with fills of one colour stacked edge to edge over
// the same width joined: some makers fill a box line by line, blank lines
// included.
std::vector<Model::Drawing> JoinedBands(const Model::Page& page) {
  std::vector<Model::Drawing> out;
  for (const Model::Drawing& d : page.drawings) {
    if (!d.rectangle) continue;
    if (!out.empty()) {
      Model::Drawing& last = out.back();
      if (d.filled && !d.stroked && last.filled && !last.stroked && d.color == last.color &&
          std::fabs(d.box.x0 - last.box.x0) <= kEdgeTolerance &&
          std::fabs(d.box.x1 - last.box.x1) <= kEdgeTolerance &&
          std::fabs(d.box.y0 - last.box.y1) <= 1) {
        last.box.y1 = std::max(last.box.y1, d.box.y1);
        continue;
      }
    }
    out.push_back(d);
  }
  return out;
}

std::vector<ShadedBox> FindShadedBoxes(const Model::Page& page, const std::vector<Line>& lines) {
  std::vector<ShadedBox> out;
  const float pageArea = page.width * page.height;
  for (const Model::Drawing& d : JoinedBands(page)) {
    if (std::min(d.box.Width(), d.box.Height()) <= kThin) continue;
    if (Area(d.box) > 0.6f * pageArea) continue;  // the page's background
    const bool filled = d.filled && d.color != 0xFFFFFF;
    if (!filled && !d.stroked) continue;
    ShadedBox box;
    box.box = d.box;
    if (filled) box.fill = d.color;
    bool holdsText = false;
    for (const Line& l : lines) holdsText = holdsText || InBox(box, l.box);
    if (!holdsText) continue;
    auto same = std::find_if(out.begin(), out.end(), [&](const ShadedBox& o) {
      return Near(o.box, box.box, kEdgeTolerance + 1.5f);
    });
    if (same != out.end()) {  // the fill and the stroke of one box
      if (same->fill == kNoFill) same->fill = box.fill;
      if (filled && !d.stroked) same->box = box.box;
      continue;
    }
    out.push_back(box);
  }
  for (ShadedBox& box : out) box.edge = Outline(page, box.box);
  // Only filled boxes and stroked ones count; a stroke alone needs its outline.
  out.erase(
      std::remove_if(out.begin(), out.end(),
                     [](const ShadedBox& b) { return b.fill == kNoFill && !b.edge.Present(); }),
      out.end());
  std::stable_sort(out.begin(), out.end(), [](const ShadedBox& a, const ShadedBox& b) {
    return Area(a.box) < Area(b.box);
  });
  return out;
}

void ShadeBlocks(const std::vector<ShadedBox>& boxes, const std::vector<Region>& regions,
                 std::vector<Block>& blocks) {
  std::vector<bool> shaded(blocks.size(), false);
  for (const ShadedBox& box : boxes) {
    std::vector<size_t> inside;
    for (size_t i = 0; i < blocks.size(); ++i)
      if (!shaded[i] && blocks[i].kind == BlockKind::Paragraph &&
          !blocks[i].paragraph.runs.empty() && InBox(box, blocks[i].box))
        inside.push_back(i);
    if (inside.empty()) continue;
    const Rect& b = box.box;
    // The same top and bottom for all, so a word processor draws one box
    // around them.
    const float top = std::clamp(blocks[inside.front()].box.y0 - b.y0, 0.f, kMaxSpace);
    const float bottom = std::clamp(b.y1 - blocks[inside.back()].box.y1, 0.f, kMaxSpace);
    for (size_t k = 0; k < inside.size(); ++k) {
      Block& block = blocks[inside[k]];
      shaded[inside[k]] = true;
      Paragraph& p = block.paragraph;
      const Rect text = block.box;
      BorderLine line = box.edge;
      line.space = top;
      p.borders.top = line;
      line.space = bottom;
      p.borders.bottom = line;
      line.space = std::clamp(text.x0 - b.x0, 0.f, kMaxSpace);
      p.borders.left = line;
      line.space = std::clamp(std::min(p.borders.left.space, b.x1 - text.x1), 0.f, kMaxSpace);
      p.borders.right = line;
      p.shading = box.fill;
      // The right edge stands the border's space beyond the right indent.
      if (inside[k] < regions.size())
        p.indentRight = std::max(0.f, regions[inside[k]].x1 - b.x1 + p.borders.right.space);
      block.box.x0 = b.x0;
      block.box.x1 = b.x1;
      if (k == 0) block.box.y0 = b.y0;
      if (k + 1 == inside.size()) block.box.y1 = b.y1;
    }
  }
}

}  // namespace PdfSdk::Layout
