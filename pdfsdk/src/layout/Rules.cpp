#include "layout/Rules.h"

#include <algorithm>
#include <cmath>

namespace PdfSdk::Layout {
namespace {

constexpr float kMinLength = 24.f;      // shorter strokes are marks, not rules
constexpr float kMaxThickness = 6.f;    // a bar thicker than this is a box
constexpr float kMaxSpace = 31.f;       // word processors keep borders this close to the text
constexpr float kReachEm = 1.5f;        // a rule this near a paragraph belongs to it
constexpr float kFractionGapEm = 0.4f;  // text this close above and below: a fraction bar
constexpr float kEdgeShare = 0.125f;    // of the page's height: the margins' running rules

bool Contains(const Rect& outer, const Rect& inner, float slack) {
  return inner.x0 >= outer.x0 - slack && inner.y0 >= outer.y0 - slack &&
         inner.x1 <= outer.x1 + slack && inner.y1 <= outer.y1 + slack;
}

bool OverlapsX(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1; }

// Within a line of text (an underline, a strike, an underscore), or between
// two lines that nearly touch it (a fraction bar).
bool PartOfText(const Rect& rule, const std::vector<Rect>& text) {
  bool above = false, below = false;
  const float cy = rule.CenterY();
  for (const Rect& t : text) {
    if (!OverlapsX(rule, t)) continue;
    if (cy >= t.y0 - 0.5f && cy <= t.y1 + 0.5f) return true;
    const float em = std::max(4.f, t.Height());
    const bool within = t.x0 >= rule.x0 - 2 && t.x1 <= rule.x1 + 2;
    if (within && cy > t.y1 && cy - t.y1 < kFractionGapEm * em) above = true;
    if (within && cy < t.y0 && t.y0 - cy < kFractionGapEm * em) below = true;
  }
  return above && below;
}

BorderLine LineOf(const HorizontalRule& r, float space) {
  BorderLine line;
  line.width = std::max(0.25f, r.box.Height());
  line.color = r.color;
  line.space = std::clamp(space, 0.f, kMaxSpace);
  return line;
}

// The lowest row of the header (highest of the footer) gets the rule when
// it runs right under (over) it across most of the text.
bool ToRunning(const HorizontalRule& r, std::vector<Paragraph>& running, const Rect& content,
               bool header) {
  if (running.empty() || r.box.Width() < 0.5f * content.Width()) return false;
  float edge = header ? running.front().box.y1 : running.front().box.y0;
  float size = 0;
  for (const Paragraph& p : running) {
    edge = header ? std::max(edge, p.box.y1) : std::min(edge, p.box.y0);
    size = std::max(size, p.MainSize());
  }
  const float gap = header ? r.box.y0 - edge : edge - r.box.y1;
  if (gap < -1 || gap > kReachEm * std::max(size, 6.f)) return false;
  if (header ? r.box.y1 > content.y0 + 1 : r.box.y0 < content.y1 - 1) return false;
  for (Paragraph& p : running) {
    const bool row = header ? p.box.y1 > edge - 0.5f * size : p.box.y0 < edge + 0.5f * size;
    if (row) (header ? p.borders.bottom : p.borders.top) = LineOf(r, gap);
  }
  return true;
}

// The nearest block above (below) the rule that shares some of its width.
int Neighbour(const HorizontalRule& r, const std::vector<Block>& blocks, bool above) {
  int best = -1;
  const float cy = r.box.CenterY();
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    if ((b.kind == BlockKind::Figure && b.figure.background) || !OverlapsX(b.box, r.box)) continue;
    if (above ? b.box.y1 > cy + 0.5f : b.box.y0 < cy - 0.5f) continue;
    if (best < 0 || (above ? b.box.y1 > blocks[best].box.y1 : b.box.y0 < blocks[best].box.y0))
      best = static_cast<int>(i);
  }
  return best;
}

// The gap between the rule and the paragraph block it may border, or a
// negative value when it may not border it.
float BorderGap(const HorizontalRule& r, const Block& b, bool above) {
  if (b.kind != BlockKind::Paragraph) return -1;
  const Paragraph& p = b.paragraph;
  if (p.runs.empty() || p.shading != kNoFill || p.list.kind != ListKind::None) return -1;
  if ((above ? p.borders.bottom : p.borders.top).Present()) return -1;
  const float em = std::max(6.f, p.MainSize());
  // It must span the text, as a border spans its paragraph.
  if (r.box.x0 > b.box.x0 + 0.6f * em || r.box.x1 < b.box.x1 - 0.6f * em) return -1;
  const float gap = above ? r.box.y0 - b.box.y1 : b.box.y0 - r.box.y1;
  return gap >= -1 && gap <= std::min(kMaxSpace, kReachEm * em) ? std::max(0.f, gap) : -1;
}

// Indents that make the border run from the rule's start to its end, the
// text staying where it was.
void SpanRule(const HorizontalRule& r, const Region& region, Paragraph& p) {
  const float left = std::max(0.f, r.box.x0 - region.x0);
  const float shift = p.indentLeft - left;
  if (std::fabs(shift) > 1.f && (p.align == Align::Left || p.align == Align::Justify)) {
    if (p.lines.size() > 1) return;  // every line would move; the border stays shorter
    p.firstLine += shift;
  }
  p.indentLeft = left;
  p.indentRight = std::max(0.f, region.x1 - r.box.x1);
}

// A rule in the top (bottom) margin, beyond all of the body, on a page
// without running text there: the header (footer) draws it, as the page
// shows it. In the body it would follow the page's last line and could run
// onto a page of its own.
bool ToEmptyRunning(const HorizontalRule& r, PageLayout& layout, bool header) {
  std::vector<Paragraph>& running = header ? layout.header : layout.footer;
  const Rect& c = layout.content;
  if (!running.empty() || r.box.Width() < 0.5f * c.Width()) return false;
  const float edge = kEdgeShare * layout.height;
  if (header ? r.box.y1 > std::min(edge, c.y0) : r.box.y0 < std::max(layout.height - edge, c.y1))
    return false;
  // Drawn as the bottom border of an empty line, as a rule of the body is.
  Paragraph p;
  p.box = {r.box.x0, r.box.y0 - 1, r.box.x1, r.box.y0};
  p.lineStep = 1;
  p.borders.bottom = LineOf(r, 0);
  SpanRule(r, {c.x0, c.x1, 10, true}, p);
  running.push_back(std::move(p));
  return true;
}

bool ToBlock(const HorizontalRule& r, std::vector<Region>& regions, std::vector<Block>& blocks) {
  const int up = Neighbour(r, blocks, true);
  const int down = Neighbour(r, blocks, false);
  const float gapUp = up >= 0 ? BorderGap(r, blocks[up], true) : -1;
  const float gapDown = down >= 0 ? BorderGap(r, blocks[down], false) : -1;
  if (gapUp < 0 && gapDown < 0) return false;
  const bool under = gapUp >= 0 && (gapDown < 0 || gapUp <= gapDown);
  const int index = under ? up : down;
  Block& b = blocks[index];
  const BorderLine line = LineOf(r, under ? gapUp : gapDown);
  (under ? b.paragraph.borders.bottom : b.paragraph.borders.top) = line;
  SpanRule(r, regions[index], b.paragraph);
  // The border's height now stands between the paragraph and its neighbour.
  const float taken = line.space + line.width;
  if (!under) {
    b.paragraph.spaceBefore = std::max(0.f, b.paragraph.spaceBefore - taken);
  } else if (index + 1 < static_cast<int>(blocks.size()) &&
             blocks[index + 1].kind == BlockKind::Paragraph) {
    float& next = blocks[index + 1].paragraph.spaceBefore;
    next = std::max(0.f, next - taken);
  }
  b.box.Include(r.box);
  return true;
}

// An empty paragraph just above the rule, drawing it as its bottom border.
void Insert(const HorizontalRule& r, std::vector<Region>& regions, PageLayout& layout) {
  std::vector<Block>& blocks = layout.blocks;
  const int down = Neighbour(r, blocks, false);
  const size_t at = down >= 0 ? static_cast<size_t>(down) : blocks.size();
  Region region{layout.content.x0, layout.content.x1, 10, false};
  if (at < regions.size()) region = regions[at];
  Block b;
  b.kind = BlockKind::Paragraph;
  b.box = {r.box.x0, r.box.y0 - 1, r.box.x1, r.box.y1};
  Paragraph& p = b.paragraph;
  p.box = {r.box.x0, r.box.y0 - 1, r.box.x1, r.box.y0};
  p.lineStep = 1;
  p.borders.bottom = LineOf(r, 0);
  SpanRule(r, region, p);
  const int up = Neighbour(r, blocks, true);
  if (up >= 0) p.spaceBefore = std::clamp(p.box.y0 - blocks[up].box.y1, 0.f, 72.f);
  if (at < blocks.size() && blocks[at].kind == BlockKind::Paragraph) {
    Paragraph& next = blocks[at].paragraph;
    next.spaceBefore = std::clamp(blocks[at].box.y0 - r.box.y1 - 0.3f * next.MainSize(), 0.f, 72.f);
  }
  blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(at), std::move(b));
  regions.insert(regions.begin() + static_cast<std::ptrdiff_t>(std::min(at, regions.size())),
                 region);
}

}  // namespace

std::vector<HorizontalRule> FindRules(const Model::Page& page, const std::vector<Rect>& taken,
                                      const std::vector<Rect>& text) {
  std::vector<HorizontalRule> found;
  auto consider = [&](const Rect& box, std::uint32_t color) {
    if (box.Width() < kMinLength || box.Height() > kMaxThickness || box.Width() < 15 * box.Height())
      return;
    for (const Rect& t : taken)
      if (Contains(t, box, 3.f)) return;
    if (PartOfText(box, text)) return;
    // Pieces of one rule, or one rule drawn twice.
    for (HorizontalRule& r : found)
      if (std::fabs(r.box.CenterY() - box.CenterY()) < 1.f && box.x0 <= r.box.x1 + 1 &&
          box.x1 >= r.box.x0 - 1) {
        r.box.Include(box);
        return;
      }
    found.push_back({box, color});
  };
  for (const Model::Rule& r : page.rules)
    if (r.Horizontal()) consider(r.box, r.color);
  for (const Model::Fill& f : page.fills)
    if (f.color != 0xFFFFFF) consider(f.box, f.color);
  std::sort(found.begin(), found.end(),
            [](const HorizontalRule& a, const HorizontalRule& b) { return a.box.y0 < b.box.y0; });
  return found;
}

void PlaceRules(const std::vector<HorizontalRule>& rules, std::vector<Region>& regions,
                PageLayout& layout) {
  for (const HorizontalRule& r : rules) {
    // Only the rules nearest the page's edges may be the header's or footer's.
    const bool top = &r == &rules.front(), bottom = &r == &rules.back();
    if (ToRunning(r, layout.header, layout.content, true) ||
        ToRunning(r, layout.footer, layout.content, false) ||
        (top && ToEmptyRunning(r, layout, true)) || (bottom && ToEmptyRunning(r, layout, false)) ||
        ToBlock(r, regions, layout.blocks))
      continue;
    Insert(r, regions, layout);
  }
}

void RulesToBlocks(PageLayout& layout) {
  for (std::vector<Paragraph>* running : {&layout.header, &layout.footer})
    for (auto it = running->begin(); it != running->end();) {
      if (!it->runs.empty() || !it->borders.bottom.Present()) {
        ++it;
        continue;
      }
      Block b;
      b.kind = BlockKind::Paragraph;
      b.box = it->box;
      b.box.y1 += it->borders.bottom.width;
      b.paragraph = std::move(*it);
      layout.blocks.push_back(std::move(b));
      it = running->erase(it);
    }
}

}  // namespace PdfSdk::Layout
