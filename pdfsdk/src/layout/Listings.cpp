#include "layout/Listings.h"

#include <algorithm>
#include <cmath>

#include "layout/Median.h"
#include "layout/Paragraphs.h"

namespace PdfSdk::Layout {
namespace {

// Monospaced lines larger than body text by more than this are headings.
constexpr float kMaxSizeRatio = 1.15f;

struct Group {
  std::vector<const Line*> lines;
  Rect box;
  float lastBaseline = 0;
  float size = 0;
  int area = -1;
};

// Index of the area the line's centre stands in, -1 for none.
int AreaOf(const Line& l, const std::vector<Rect>& areas) {
  for (size_t i = 0; i < areas.size(); ++i) {
    const Rect& a = areas[i];
    if (l.box.CenterX() > a.x0 && l.box.CenterX() < a.x1 && l.box.CenterY() > a.y0 &&
        l.box.CenterY() < a.y1)
      return static_cast<int>(i);
  }
  return -1;
}

bool SameRow(const Line& a, float baseline, float size) {
  return std::fabs(a.baseline - baseline) < 0.3f * size;
}

// A line of running text stands between the group's last row and l.
bool TextBetween(const Group& g, const Line& l, const std::vector<const Line*>& others) {
  for (const Line* o : others)
    if (o->baseline > g.lastBaseline + 0.3f * g.size && o->baseline < l.baseline - 0.3f * g.size &&
        o->box.x1 > std::min(g.box.x0, l.box.x0) && o->box.x0 < std::max(g.box.x1, l.box.x1))
      return true;
  return false;
}

class TextBuilder {
 public:
  TextBuilder(Paragraph& p, const Model::Page& page) : p_(p), page_(page) {}
  void Add(const LChar& c) {
    Add(StyleOf(c, page_), c.code);
    p_.runs.back().CountSource(c.code, c.box.Width());
  }
  // Blanks and line ends take the style of the text before them, so they
  // add no runs of their own.
  void Blanks(int n, const LChar& like) {
    TextStyle style = p_.runs.empty() ? StyleOf(like, page_) : p_.runs.back().style;
    style.underline = style.strike = false;
    for (int i = 0; i < n; ++i) Add(style, U' ');
  }
  void LineEnd() {
    if (!p_.runs.empty()) p_.runs.back().text += '\n';
  }

 private:
  void Add(const TextStyle& style, char32_t code) {
    if (p_.runs.empty() || !(p_.runs.back().style == style)) p_.runs.push_back({style, {}});
    AppendUtf8(p_.runs.back().text, code);
  }
  Paragraph& p_;
  const Model::Page& page_;
};

Paragraph Build(const Group& g, const Model::Page& page) {
  Paragraph p;
  p.preformatted = true;
  p.box = g.box;
  std::vector<float> widths;
  for (const Line* l : g.lines)
    for (const LChar& c : l->chars)
      if (!IsSpace(c.code)) widths.push_back(c.box.Width());
  const float width = std::max(0.5f, Median(widths, 0.6f * g.size));
  // The column pitch is the step from one character to the next: wider
  // than a glyph's advance where the listing is letter-spaced.
  std::vector<float> pitches;
  for (const Line* l : g.lines) {
    const LChar* prev = nullptr;
    for (const LChar& c : l->chars) {
      if (IsSpace(c.code)) continue;
      const float step = prev != nullptr ? c.box.x0 - prev->box.x0 : 0.f;
      if (step >= 0.9f * width && step <= 1.5f * width) pitches.push_back(step);
      prev = &c;
    }
  }
  const float cell = pitches.size() * 2 >= widths.size() ? Median(pitches, width) : width;
  // Rows: the pieces of one baseline, left to right.
  std::vector<std::vector<const Line*>> rows;
  for (const Line* l : g.lines) {
    if (!rows.empty() && SameRow(*rows.back().front(), l->baseline, g.size))
      rows.back().push_back(l);
    else
      rows.push_back({l});
  }
  std::vector<float> steps;
  for (size_t i = 1; i < rows.size(); ++i)
    steps.push_back(rows[i].front()->baseline - rows[i - 1].front()->baseline);
  const float step = Median(steps, 1.2f * g.size);
  p.lineStep = rows.size() > 1 ? step : 0;
  TextBuilder text(p, page);
  for (size_t r = 0; r < rows.size(); ++r) {
    auto& row = rows[r];
    std::sort(row.begin(), row.end(),
              [](const Line* a, const Line* b) { return a->box.x0 < b->box.x0; });
    if (r > 0) {
      // Blank lines of the listing show as a wider step.
      const float gap = row.front()->baseline - rows[r - 1].front()->baseline;
      const int breaks = std::clamp(static_cast<int>(std::lround(gap / step)), 1, 4);
      for (int k = 0; k < breaks; ++k) text.LineEnd();
    }
    // Where the row begins, for writers that place text where it stood; its
    // leading blanks stand from the listing's left edge.
    SourceLine line;
    if (!p.runs.empty()) line.run = p.runs.size() - 1, line.offset = p.runs.back().text.size();
    line.baseline = row.front()->baseline;
    for (const Line* piece : row) line.box.Include(piece->box);
    line.box.x0 = g.box.x0;
    p.lines.push_back(std::move(line));
    // Every character at its own column, whichever piece of the row drew
    // it: pieces may interleave (a number drawn apart from its row), and
    // columns stay aligned from row to row.
    std::vector<const LChar*> chars;
    for (const Line* piece : row)
      for (const LChar& c : piece->chars)
        if (!IsSpace(c.code)) chars.push_back(&c);
    std::stable_sort(chars.begin(), chars.end(),
                     [](const LChar* a, const LChar* b) { return a->box.x0 < b->box.x0; });
    int column = 0;
    const LChar* prev = nullptr;
    for (const LChar* c : chars) {
      const int at = static_cast<int>(std::lround((c->box.x0 - g.box.x0) / cell));
      int blanks = at - column;
      if (prev != nullptr) {
        // The step from the character before decides whether there is a
        // gap at all, as the pitch may vary a little along a line; the
        // column keeps gaps aligned from row to row.
        const int gap = static_cast<int>(std::lround((c->box.x0 - prev->box.x0) / cell)) - 1;
        if (gap <= 0)
          blanks = c->box.x0 - prev->box.x1 > 0.5f * cell ? 1 : 0;
        else if (std::abs(blanks - gap) > 1 || blanks <= 0)
          blanks = gap;
      }
      if (blanks > 0) text.Blanks(blanks, *c);
      text.Add(*c);
      column += std::max(0, blanks) + 1;
      prev = c;
    }
  }
  return p;
}

}  // namespace

bool Monospaced(const Line& l) {
  bool any = false;
  for (const LChar& c : l.chars) {
    if (IsSpace(c.code)) continue;
    if (!c.mono) return false;
    any = true;
  }
  return any;
}

bool CodeBoxLine(const Line& l) {
  int mono = 0, other = 0;
  for (const LChar& c : l.chars)
    if (!IsSpace(c.code)) ++(c.mono ? mono : other);
  // A mark set apart from its code line is a line of its own.
  return mono > 0 ? other * 20 <= mono : other > 0 && other <= 3;
}

std::vector<Listing> FindListings(const Model::Page& page, std::vector<Line>& lines, float bodySize,
                                  const std::vector<Rect>& areas) {
  std::vector<const Line*> mono, others;
  for (const Line& l : lines)
    ((areas.empty() ? Monospaced(l) : CodeBoxLine(l) && AreaOf(l, areas) >= 0) &&
             l.size <= kMaxSizeRatio * bodySize
         ? mono
         : others)
        .push_back(&l);
  std::vector<Listing> out;
  if (mono.empty()) return out;
  std::sort(mono.begin(), mono.end(), [](const Line* a, const Line* b) {
    return a->baseline != b->baseline ? a->baseline < b->baseline : a->box.x0 < b->box.x0;
  });
  std::vector<Group> groups;
  for (const Line* l : mono) {
    Group* into = nullptr;
    const int area = AreaOf(*l, areas);
    for (Group& g : groups) {
      if (g.area != area) continue;
      const float em = std::max(g.size, l->size);
      const bool near = l->box.x0 < g.box.x1 + 2 * em && l->box.x1 > g.box.x0 - 2 * em;
      const float down = l->baseline - g.lastBaseline;
      const bool row = SameRow(*g.lines.back(), l->baseline, em) && l->box.x0 < g.box.x1 + 8 * em;
      if ((row || (near && down > 0.5f * em && down < 2.8f * em)) && !TextBetween(g, *l, others))
        into = &g;
    }
    if (into == nullptr) {
      groups.emplace_back();
      into = &groups.back();
      into->size = l->size;
      into->area = area;
    }
    into->lines.push_back(l);
    into->box.Include(l->box);
    into->lastBaseline = l->baseline;
  }
  std::vector<const Line*> used;
  for (const Group& g : groups) {
    out.push_back({Build(g, page)});
    used.insert(used.end(), g.lines.begin(), g.lines.end());
  }
  std::vector<Line> rest;
  for (Line& l : lines)
    if (std::find(used.begin(), used.end(), &l) == used.end()) rest.push_back(std::move(l));
  lines = std::move(rest);
  return out;
}

}  // namespace PdfSdk::Layout
