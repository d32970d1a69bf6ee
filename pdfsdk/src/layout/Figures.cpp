#include "layout/Figures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <numeric>
#include <string>

namespace PdfSdk::Layout {
namespace {

// Drawings closer than this belong to one figure.
constexpr float kJoin = 4.f;
// Cell of the occupancy grid that finds neighbours, points.
constexpr float kCell = 2.f;
constexpr float kThin = 3.f;  // a rule is at most this thick
// A label stands at most this many ems from the figure; one set apart from
// the running text (another font or size) and short may stand further off,
// as axis titles do.
constexpr float kLabelGapEm = 0.8f;
constexpr float kFarLabelGapEm = 1.8f;
constexpr size_t kMaxLabelChars = 60;
constexpr size_t kMaxFarLabelChars = 30;

struct UnionFind {
  std::vector<int> parent;
  explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int Find(int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  }
  void Join(int a, int b) { parent[Find(a)] = Find(b); }
};

float Area(const Rect& r) { return std::max(0.f, r.Width()) * std::max(0.f, r.Height()); }

Rect Intersection(const Rect& a, const Rect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Share of r that lies inside area.
float ShareInside(const Rect& r, const Rect& area) {
  const float a = Area(r);
  return a > 0 ? Area(Intersection(r, area)) / a : 0.f;
}

bool Contains(const Rect& outer, const Rect& inner, float slack) {
  return inner.x0 >= outer.x0 - slack && inner.y0 >= outer.y0 - slack &&
         inner.x1 <= outer.x1 + slack && inner.y1 <= outer.y1 + slack;
}

// A rule: thin, or a bar many times longer than it is thick.
bool Thin(const Rect& r) {
  const float thick = std::min(r.Width(), r.Height());
  return thick <= kThin || (thick <= 2 * kThin && std::max(r.Width(), r.Height()) >= 15 * thick);
}

// A caption or a sentence of the text, never a label of the drawing.
bool Caption(const std::string& text) {
  static const char* const kWords[] = {"figure",    "fig.", "table", "listing", "chart",
                                       "abbildung", "abb.", "tab.",  "图",      "表"};
  std::string lower;
  for (char c : text.substr(0, 12))
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* w : kWords)
    if (lower.rfind(w, 0) == 0) return true;
  return false;
}

// Distance between two boxes (0 when they touch or overlap).
float Gap(const Rect& a, const Rect& b) {
  const float dx = std::max({0.f, a.x0 - b.x1, b.x0 - a.x1});
  const float dy = std::max({0.f, a.y0 - b.y1, b.y0 - a.y1});
  return std::max(dx, dy);
}

struct Cluster {
  Rect box;
  int horizontal = 0, vertical = 0;  // thin straight pieces
  int shapes = 0;                    // everything else
};

// Drawings that may make up a figure: visible, not the page's background,
// not a table's lines, not a box drawn around text (shading, frames).
std::vector<const Model::Drawing*> Candidates(const Model::Page& page,
                                              const std::vector<Rect>& tables,
                                              const std::vector<Line>& lines) {
  const float pageArea = page.width * page.height;
  std::vector<const Model::Drawing*> out;
  const Model::Drawing* last = nullptr;
  for (const Model::Drawing& d : page.drawings) {
    if (d.filled && !d.stroked && d.color == 0xFFFFFF) continue;
    if (Area(d.box) > 0.8f * pageArea) continue;
    if (last != nullptr && last->box.x0 == d.box.x0 && last->box.y0 == d.box.y0 &&
        last->box.x1 == d.box.x1 && last->box.y1 == d.box.y1)
      continue;  // the stroke of a filled path, or a path drawn twice
    bool inTable = false;
    for (const Rect& t : tables) inTable = inTable || Contains(t, d.box, 3.f);
    if (inTable) continue;
    if (d.rectangle && !Thin(d.box)) {
      bool holdsText = false;
      for (const Line& l : lines)
        holdsText =
            holdsText ||
            (ShareInside(l.box, d.box) > 0.5f &&
             Contains(d.box, {l.box.CenterX(), l.box.CenterY(), l.box.CenterX(), l.box.CenterY()},
                      0));
      if (holdsText) continue;
    }
    out.push_back(&d);
    last = &d;
  }
  return out;
}

// Groups drawings that touch or nearly touch, through a grid of the page
// where each drawing marks the cells it covers.
std::vector<Cluster> Group(const Model::Page& page, const std::vector<const Model::Drawing*>& ds) {
  const int cols = static_cast<int>(std::ceil(page.width / kCell)) + 1;
  const int rows = static_cast<int>(std::ceil(page.height / kCell)) + 1;
  std::vector<int> owner(static_cast<size_t>(cols) * rows, -1);
  UnionFind uf(ds.size());
  auto cell = [](float v, int n) { return std::clamp(static_cast<int>(v / kCell), 0, n - 1); };
  for (size_t i = 0; i < ds.size(); ++i) {
    const Rect& b = ds[i]->box;
    const int c0 = cell(b.x0 - kJoin / 2, cols), c1 = cell(b.x1 + kJoin / 2, cols);
    const int r0 = cell(b.y0 - kJoin / 2, rows), r1 = cell(b.y1 + kJoin / 2, rows);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        int& o = owner[static_cast<size_t>(r) * cols + c];
        if (o >= 0)
          uf.Join(static_cast<int>(i), o);
        else
          o = static_cast<int>(i);
      }
  }
  std::vector<int> index(ds.size(), -1);
  std::vector<Cluster> out;
  for (size_t i = 0; i < ds.size(); ++i) {
    const int root = uf.Find(static_cast<int>(i));
    if (index[root] < 0) index[root] = static_cast<int>(out.size()), out.emplace_back();
    Cluster& c = out[index[root]];
    const Rect& b = ds[i]->box;
    c.box.Include(b);
    if (Thin(b) && (ds[i]->rectangle || ds[i]->stroked) && std::max(b.Width(), b.Height()) > kThin)
      ++(b.Width() >= b.Height() ? c.horizontal : c.vertical);
    else
      ++c.shapes;
  }
  // Clusters whose boxes overlap (a drawing inside another's outline) are one.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < out.size() && !merged; ++i)
      for (size_t j = i + 1; j < out.size() && !merged; ++j)
        if (Area(Intersection(out[i].box, out[j].box)) > 0) {
          out[i].box.Include(out[j].box);
          out[i].horizontal += out[j].horizontal;
          out[i].vertical += out[j].vertical;
          out[i].shapes += out[j].shapes;
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
  }
  return out;
}

bool IsFigure(const Cluster& c, const Model::Page& page, const std::vector<Line>& lines) {
  const Rect& b = c.box;
  if (b.Width() < 6 && b.Height() < 6) return false;  // a dot, a tiny mark
  int inside = 0, prose = 0;
  for (const Line& l : lines) {
    if (ShareInside(l.box, b) < 0.5f) continue;
    ++inside;
    if (l.chars.size() >= 40) ++prose;
  }
  if (prose >= 3) return false;  // an ornament behind running text
  if (c.shapes == 0) {
    // Rules alone: parallel ones are decoration or the lines of a table;
    // crossing ones draw a figure only where they hold no text (an icon, an
    // empty frame), and never around a picture, which stays as it is.
    if (c.horizontal == 0 || c.vertical == 0 || inside > 0) return false;
    for (const Model::Image& im : page.images)
      if (ShareInside(im.box, b) > 0.8f) return false;
  }
  // A symbol within a line of text: a bullet, a check box, a radical.
  for (const Line& l : lines) {
    if (b.Height() > 1.3f * l.size || b.Width() > 2.f * l.size) continue;
    const bool sameRow = b.y0 < l.box.y1 && b.y1 > l.box.y0;
    if (sameRow && Gap(b, l.box) < 1.5f * l.size) return false;
  }
  return true;
}

// The font and size (in tenths) most characters of the page's lines have.
struct TextFace {
  std::uint16_t font = 0;
  int size = 0;
};

TextFace FaceOf(const std::vector<LChar>& chars) {
  std::map<std::pair<std::uint16_t, int>, size_t> counts;
  for (const LChar& c : chars)
    if (!IsSpace(c.code)) ++counts[{c.font, static_cast<int>(std::lround(c.size * 10))}];
  TextFace best;
  size_t n = 0;
  for (const auto& [face, count] : counts)
    if (count > n) best = {face.first, face.second}, n = count;
  return best;
}

TextFace RunningText(const std::vector<Line>& lines) {
  std::vector<LChar> all;
  for (const Line& l : lines) all.insert(all.end(), l.chars.begin(), l.chars.end());
  return FaceOf(all);
}

float LabelReach(const Line& l, const TextFace& running) {
  const TextFace face = FaceOf(l.chars);
  // Labels are no larger than running text; a heading is not one.
  if (running.size > 0 && face.size > running.size * 11 / 10) return 0;
  const bool apart = face.font != running.font || std::abs(face.size - running.size) > 5;
  return (apart && l.chars.size() <= kMaxFarLabelChars ? kFarLabelGapEm : kLabelGapEm) * l.size;
}

// Whether area, grown by the line at index grow, would reach a line that can
// never be a label: a title beside an icon, whose text runs on beside it,
// would have the picture show part of that text, or take all of it.
bool CutsText(const Rect& area, size_t grow, const std::vector<Line>& lines,
              const TextFace& running, const std::vector<bool>& taken) {
  Rect grown = area;
  grown.Include(lines[grow].box);
  for (size_t j = 0; j < lines.size(); ++j) {
    if (j == grow || taken[j]) continue;
    const Line& l = lines[j];
    const bool label = l.chars.size() <= kMaxLabelChars && LabelReach(l, running) > 0;
    if (!label && ShareInside(l.box, grown) > 0) return true;
  }
  return false;
}

// Takes the lines that belong to the figure at area: those on it and the
// short ones just beside it, again from the grown area until none is left.
std::vector<size_t> Labels(Rect& area, const std::vector<Line>& lines, const TextFace& running,
                           std::vector<bool>& taken) {
  std::vector<size_t> out;
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (taken[i]) continue;
      const Line& l = lines[i];
      const bool on = ShareInside(l.box, area) >= 0.5f;
      bool beside = false;
      const float reach = LabelReach(l, running);
      if (!on && l.chars.size() <= kMaxLabelChars && reach > 0 && Gap(l.box, area) <= reach) {
        // Beside it: within its width (below or above) or its height (left or right).
        const bool alongX = l.box.x0 >= area.x0 - 2 * l.size && l.box.x1 <= area.x1 + 2 * l.size;
        const bool alongY = l.box.y0 >= area.y0 - l.size && l.box.y1 <= area.y1 + l.size;
        beside =
            (alongX || alongY) && !Caption(l.Text()) && !CutsText(area, i, lines, running, taken);
      }
      if (!on && !beside) continue;
      taken[i] = true;
      out.push_back(i);
      area.Include(l.box);
      grew = true;
    }
  }
  return out;
}

}  // namespace

std::vector<DrawnArea> FindDrawnFigures(const Model::Page& page, const std::vector<Rect>& tables,
                                        std::vector<Line>& lines, bool takeText) {
  std::vector<DrawnArea> out;
  const std::vector<const Model::Drawing*> candidates = Candidates(page, tables, lines);
  if (candidates.empty()) return out;
  std::vector<bool> taken(lines.size(), false);
  const TextFace running = RunningText(lines);
  for (const Cluster& c : Group(page, candidates)) {
    if (!IsFigure(c, page, lines)) continue;
    DrawnArea area;
    area.box = c.box;
    Labels(area.box, lines, running, taken);
    out.push_back(std::move(area));
  }
  if (out.empty()) return out;
  // Labels may have grown two figures into one another.
  for (size_t i = 0; i < out.size(); ++i)
    for (size_t j = i + 1; j < out.size(); ++j)
      if (Area(Intersection(out[i].box, out[j].box)) > 0) {
        out[i].box.Include(out[j].box);
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
        j = i;
      }
  for (DrawnArea& a : out)
    for (size_t k = 0; k < page.images.size(); ++k)
      if (ShareInside(page.images[k].box, a.box) > 0.8f) a.images.push_back(static_cast<int>(k));
  if (!takeText) return out;
  // Lines the pictures show are not repeated as text.
  std::vector<Line> rest;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool shown = taken[i];
    for (const DrawnArea& a : out) shown = shown || ShareInside(lines[i].box, a.box) >= 0.5f;
    if (!shown) rest.push_back(std::move(lines[i]));
  }
  lines = std::move(rest);
  return out;
}

}  // namespace PdfSdk::Layout
