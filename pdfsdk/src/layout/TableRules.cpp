#include "layout/TableRules.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace PdfSdk::Layout {
namespace {

constexpr float kTol = kRuleTolerance;

// Joins collinear pieces (borders drawn cell by cell) into whole rules.
std::vector<Segment> Collinear(std::vector<Segment> segs) {
  std::sort(segs.begin(), segs.end(), [](const Segment& l, const Segment& r) {
    return std::fabs(l.pos - r.pos) > kTol / 2 ? l.pos < r.pos : l.a < r.a;
  });
  std::vector<Segment> out;
  for (const Segment& s : segs) {
    if (!out.empty() && std::fabs(out.back().pos - s.pos) <= kTol / 2 &&
        s.a <= out.back().b + kTol) {
      out.back().b = std::max(out.back().b, s.b);
      continue;
    }
    out.push_back(s);
  }
  return out;
}

struct UnionFind {
  std::vector<int> parent;
  explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int Find(int x) { return parent[x] == x ? x : parent[x] = Find(parent[x]); }
  void Join(int a, int b) { parent[Find(a)] = Find(b); }
};

bool Meet(const Segment& h, const Segment& v) {
  return v.pos >= h.a - kTol && v.pos <= h.b + kTol && h.pos >= v.a - kTol && h.pos <= v.b + kTol;
}

// Grids and boxes: horizontal and vertical rules that touch, at least two of
// each. Rules used here are flagged in used.
void Grids(const std::vector<Segment>& h, const std::vector<Segment>& v, std::vector<bool>& used,
           std::vector<Frame>& out) {
  UnionFind uf(h.size() + v.size());
  for (size_t i = 0; i < h.size(); ++i)
    for (size_t j = 0; j < v.size(); ++j)
      if (Meet(h[i], v[j])) uf.Join(static_cast<int>(i), static_cast<int>(h.size() + j));
  std::map<int, Frame> groups;
  for (size_t i = 0; i < h.size(); ++i) groups[uf.Find(static_cast<int>(i))].hs.push_back(h[i]);
  for (size_t j = 0; j < v.size(); ++j)
    groups[uf.Find(static_cast<int>(h.size() + j))].vs.push_back(v[j]);
  for (auto& [root, frame] : groups) {
    if (frame.hs.size() < 2 || frame.vs.size() < 2) continue;
    for (size_t i = 0; i < h.size(); ++i)
      if (uf.Find(static_cast<int>(i)) == root) used[i] = true;
    frame.kind = Frame::Kind::Grid;
    frame.box = {frame.vs.front().pos, frame.hs.front().pos, frame.vs.front().pos,
                 frame.hs.front().pos};
    for (const Segment& s : frame.hs) frame.box.Include({s.a, s.pos, s.b, s.pos + 0.01f});
    for (const Segment& s : frame.vs) frame.box.Include({s.pos, s.a, s.pos + 0.01f, s.b});
    std::sort(frame.vs.begin(), frame.vs.end(),
              [](const Segment& a, const Segment& b) { return a.pos < b.pos; });
    out.push_back(std::move(frame));
  }
}

// Stacks of horizontal rules of about one width (shorter rules under parts
// of a heading go along), no further apart than a page's text allows.
// A stack's vertical rules: those standing between its first and last rule
// inside its width (a rule after the row names only, too few for a grid).
std::vector<Segment> RulesWithin(const std::vector<Segment>& v, const Rect& box) {
  std::vector<Segment> out;
  for (const Segment& s : v)
    if (s.pos > box.x0 + kTol && s.pos < box.x1 - kTol && s.a > box.y0 - kTol &&
        s.b < box.y1 + kTol && s.b - s.a > 4 * kTol)
      out.push_back(s);
  return out;
}

void RuleStacks(const std::vector<Segment>& h, const std::vector<Segment>& v,
                const std::vector<bool>& used, float pageHeight, std::vector<Frame>& out) {
  std::vector<Segment> free;
  for (size_t i = 0; i < h.size(); ++i)
    if (!used[i] && h[i].b - h[i].a > 40) free.push_back(h[i]);
  std::sort(free.begin(), free.end(),
            [](const Segment& a, const Segment& b) { return a.pos < b.pos; });
  std::vector<bool> taken(free.size(), false);
  for (size_t i = 0; i < free.size(); ++i) {
    if (taken[i]) continue;
    Frame frame;
    frame.kind = Frame::Kind::Rules;
    frame.hs.push_back(free[i]);
    const float a = free[i].a, b = free[i].b;
    int full = 1;
    for (size_t j = i + 1; j < free.size(); ++j) {
      if (taken[j]) continue;
      const Segment& s = free[j];
      if (s.pos - frame.hs.back().pos > 0.6f * pageHeight) break;
      const bool same = std::fabs(s.a - a) < 6 && std::fabs(s.b - b) < 6;
      const bool inside = s.a > a - 6 && s.b < b + 6;
      if (!same && !inside) continue;
      // A narrower rule right above another of its own width is the top of
      // a narrower table of its own, not a rule under part of a heading.
      if (!same && j + 1 < free.size() && std::fabs(free[j + 1].a - s.a) < 6 &&
          std::fabs(free[j + 1].b - s.b) < 6 && free[j + 1].pos - s.pos > 2 * kTol)
        break;
      frame.hs.push_back(s);
      full += same;
      taken[j] = true;
    }
    if (full < 2) continue;
    // Partial rules after the last full-width one belong to what follows.
    while (std::fabs(frame.hs.back().a - a) >= 6 || std::fabs(frame.hs.back().b - b) >= 6)
      frame.hs.pop_back();
    taken[i] = true;
    frame.box = {a, frame.hs.front().pos, b, frame.hs.back().pos};
    frame.vs = RulesWithin(v, frame.box);
    out.push_back(std::move(frame));
  }
}

// Stacks of fills of one width that touch or nearly touch: row bands.
void BandStacks(const Model::Page& page, std::vector<Frame>& out) {
  std::vector<Band> fills;
  for (const Model::Fill& f : page.fills)
    if (f.color != 0xFFFFFF && f.box.Height() < 60 && f.box.Width() > 40)
      fills.push_back({f.box, f.color});
  std::sort(fills.begin(), fills.end(),
            [](const Band& a, const Band& b) { return a.box.y0 < b.box.y0; });
  std::vector<bool> taken(fills.size(), false);
  for (size_t i = 0; i < fills.size(); ++i) {
    if (taken[i]) continue;
    Frame frame;
    frame.kind = Frame::Kind::Bands;
    frame.bands.push_back(fills[i]);
    for (size_t j = i + 1; j < fills.size(); ++j) {
      const Band& f = fills[j];
      const Band& last = frame.bands.back();
      // Zebra rows leave every other row white: one band height apart at most.
      if (f.box.y0 > last.box.y1 + 1.2f * last.box.Height() + 1) break;
      if (std::fabs(f.box.x0 - last.box.x0) > 3 || std::fabs(f.box.x1 - last.box.x1) > 3) continue;
      if (f.box.y0 < last.box.y1 - 1) continue;  // overlapping: a box on a box
      frame.bands.push_back(f);
      taken[j] = true;
    }
    if (frame.bands.size() < 2) continue;
    taken[i] = true;
    for (const Band& band : frame.bands) frame.box.Include(band.box);
    out.push_back(std::move(frame));
  }
}

}  // namespace

std::vector<float> ClusterPositions(std::vector<float> values) {
  std::sort(values.begin(), values.end());
  std::vector<float> out;
  std::vector<float> group;
  auto flush = [&] {
    if (!group.empty())
      out.push_back(std::accumulate(group.begin(), group.end(), 0.f) /
                    static_cast<float>(group.size()));
    group.clear();
  };
  for (float v : values) {
    if (!group.empty() && v - group.back() > kTol) flush();
    group.push_back(v);
  }
  flush();
  return out;
}

bool Covers(const std::vector<Segment>& segments, float pos, float at) {
  for (const Segment& s : segments)
    if (std::fabs(s.pos - pos) <= kTol && s.a - kTol <= at && at <= s.b + kTol) return true;
  return false;
}

std::vector<Frame> FindFrames(const Model::Page& page) {
  std::vector<Segment> h, v;
  for (const Model::Rule& rule : page.rules) {
    if (rule.Horizontal())
      h.push_back({rule.box.CenterY(), rule.box.x0, rule.box.x1, rule.color});
    else
      v.push_back({rule.box.CenterX(), rule.box.y0, rule.box.y1, rule.color});
  }
  h = Collinear(std::move(h));
  v = Collinear(std::move(v));
  std::vector<Frame> frames;
  std::vector<bool> used(h.size(), false);
  Grids(h, v, used, frames);
  RuleStacks(h, v, used, page.height, frames);
  BandStacks(page, frames);
  return frames;
}

}  // namespace PdfSdk::Layout
