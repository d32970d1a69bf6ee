#include "layout/ReadingOrder.h"

#include <algorithm>

namespace PdfSdk::Layout {
namespace {

// A vertical strip at least this wide and free of ink separates columns.
constexpr float kGutter = 8.f;
constexpr float kOverlapTolerance = 2.f;

struct Interval {
  float x0, x1;
};

struct Band {
  std::vector<FlowItem> items;
  float y0 = 0, y1 = 0;
};

struct Section {
  std::vector<Band> bands;
  std::vector<Interval> gaps;  // interior strips free of ink
};

std::vector<Interval> Coverage(const std::vector<const FlowItem*>& items) {
  std::vector<Interval> spans;
  spans.reserve(items.size());
  for (const FlowItem* it : items) spans.push_back({it->box.x0, it->box.x1});
  std::sort(spans.begin(), spans.end(), [](auto& a, auto& b) { return a.x0 < b.x0; });
  std::vector<Interval> merged;
  for (const Interval& s : spans) {
    if (!merged.empty() && s.x0 < merged.back().x1 + kGutter) {
      merged.back().x1 = std::max(merged.back().x1, s.x1);
      continue;
    }
    merged.push_back(s);
  }
  return merged;
}

std::vector<Interval> GapsOf(const std::vector<const FlowItem*>& items) {
  const std::vector<Interval> cover = Coverage(items);
  std::vector<Interval> gaps;
  for (size_t i = 1; i < cover.size(); ++i) gaps.push_back({cover[i - 1].x1, cover[i].x0});
  return gaps;
}

std::vector<const FlowItem*> ItemsOf(const std::vector<Band>& bands) {
  std::vector<const FlowItem*> out;
  for (const Band& b : bands)
    for (const FlowItem& it : b.items) out.push_back(&it);
  return out;
}

// Narrows the gutters by the band's ink (ragged lines reach into them from
// either side); false when a gutter closes, that is, the band crosses it.
bool Narrow(const Band& band, std::vector<Interval>& gaps) {
  for (Interval& g : gaps) {
    for (const FlowItem& it : band.items) {
      if (it.box.x1 <= g.x0 || it.box.x0 >= g.x1) continue;
      const bool fromLeft = it.box.x0 < g.x0;
      const bool fromRight = it.box.x1 > g.x1;
      if (fromLeft == fromRight) return false;  // spans it, or stands inside it
      if (fromLeft)
        g.x0 = it.box.x1;
      else
        g.x1 = it.box.x0;
    }
    if (g.x1 - g.x0 < kGutter / 2) return false;
  }
  return true;
}

bool Crosses(const Band& band, std::vector<Interval> gaps) { return !Narrow(band, gaps); }

// True when every gap has at least `need` items on each side.
bool BothSides(const Band& band, const std::vector<Interval>& gaps, int need) {
  for (const Interval& g : gaps) {
    int left = 0, right = 0;
    for (const FlowItem& it : band.items) {
      if (it.box.x1 <= g.x0 + kOverlapTolerance) ++left;
      if (it.box.x0 >= g.x1 - kOverlapTolerance) ++right;
    }
    if (left < need || right < need) return false;
  }
  return true;
}

// True when every column the gaps make holds a fair share of the width.
bool WideColumns(const Band& band, const std::vector<Interval>& gaps, float bodyWidth) {
  float x0 = band.items.front().box.x0, x1 = band.items.front().box.x1;
  for (const FlowItem& it : band.items) x0 = std::min(x0, it.box.x0), x1 = std::max(x1, it.box.x1);
  float left = x0;
  for (const Interval& g : gaps) {
    if (g.x0 - left < 0.2f * bodyWidth) return false;
    left = g.x1;
  }
  return x1 - left >= 0.2f * bodyWidth;
}

std::vector<Band> Bands(std::vector<FlowItem>& items) {
  std::sort(items.begin(), items.end(),
            [](const FlowItem& a, const FlowItem& b) { return a.box.y0 < b.box.y0; });
  std::vector<Band> bands;
  for (FlowItem& it : items) {
    const float slack = 0.2f * std::min(it.box.Height(), 10.f);
    if (!bands.empty() && it.box.y0 < bands.back().y1 - slack) {
      bands.back().y1 = std::max(bands.back().y1, it.box.y1);
      bands.back().items.push_back(it);
      continue;
    }
    Band band;
    band.y0 = it.box.y0;
    band.y1 = it.box.y1;
    band.items.push_back(it);
    bands.push_back(std::move(band));
  }
  return bands;
}

std::vector<Section> Sections(std::vector<Band> bands, float bodyWidth) {
  std::vector<Section> sections;
  for (size_t i = 0; i < bands.size(); ++i) {
    Band& band = bands[i];
    std::vector<const FlowItem*> own;
    for (const FlowItem& it : band.items) own.push_back(&it);
    std::vector<Interval> bandGaps = GapsOf(own);
    // A gap in one line alone is a wide space or a label set apart, not a
    // gutter: columns need text on both sides in more than one line.
    const bool inColumns = !sections.empty() && !sections.back().gaps.empty();
    if (!bandGaps.empty() && !inColumns && !BothSides(band, bandGaps, 2) &&
        (i + 1 == bands.size() || Crosses(bands[i + 1], bandGaps) ||
         !BothSides(bands[i + 1], bandGaps, 1)))
      bandGaps.clear();
    if (!sections.empty()) {
      Section& cur = sections.back();
      if (!cur.gaps.empty() && Narrow(band, cur.gaps)) {
        cur.bands.push_back(std::move(band));
        continue;
      }
      if (cur.gaps.empty() && bandGaps.empty()) {
        cur.bands.push_back(std::move(band));
        continue;
      }
    }
    Section next;
    next.gaps = bandGaps;
    // Narrow lines just above, standing within one column, open the columns
    // (when they are columns of text, not a label set apart at the side).
    if (!bandGaps.empty() && !sections.empty() && sections.back().gaps.empty() &&
        WideColumns(band, bandGaps, bodyWidth)) {
      std::vector<Band>& prev = sections.back().bands;
      while (!prev.empty()) {
        bool narrow = true;
        for (const FlowItem& it : prev.back().items)
          narrow = narrow && it.box.Width() < 0.55f * bodyWidth;
        if (!narrow || Crosses(prev.back(), bandGaps)) break;
        next.bands.insert(next.bands.begin(), std::move(prev.back()));
        prev.pop_back();
      }
      if (prev.empty()) sections.pop_back();
    }
    next.bands.push_back(std::move(band));
    sections.push_back(std::move(next));
  }
  return sections;
}

}  // namespace

void OrderForReading(std::vector<FlowItem>& items, float bodyX0, float bodyX1) {
  std::vector<Section> sections = Sections(Bands(items), bodyX1 - bodyX0);
  std::vector<FlowItem> out;
  out.reserve(items.size());
  int sectionIndex = 0;
  for (Section& section : sections) {
    std::vector<FlowItem> all;
    for (Band& b : section.bands)
      for (FlowItem& it : b.items) all.push_back(it);
    const std::vector<Interval> gaps = GapsOf(ItemsOf(section.bands));
    const size_t columns = section.gaps.empty() ? 1 : gaps.size() + 1;
    std::vector<std::vector<FlowItem>> byColumn(columns);
    for (FlowItem& it : all) {
      size_t k = 0;
      if (columns > 1)
        while (k < gaps.size() && it.box.CenterX() > gaps[k].x0) ++k;
      byColumn[k].push_back(it);
    }
    for (size_t k = 0; k < columns; ++k) {
      auto& col = byColumn[k];
      std::sort(col.begin(), col.end(), [](const FlowItem& a, const FlowItem& b) {
        return a.box.y0 != b.box.y0 ? a.box.y0 < b.box.y0 : a.box.x0 < b.box.x0;
      });
      float x0 = bodyX0, x1 = bodyX1;
      if (columns > 1 && !col.empty()) {
        x0 = col.front().box.x0;
        x1 = col.front().box.x1;
        for (const FlowItem& it : col) x0 = std::min(x0, it.box.x0), x1 = std::max(x1, it.box.x1);
      }
      for (FlowItem& it : col) {
        it.section = sectionIndex;
        it.column = static_cast<int>(k);
        it.regionX0 = x0;
        it.regionX1 = x1;
        out.push_back(it);
      }
    }
    ++sectionIndex;
  }
  items = std::move(out);
}

}  // namespace PdfSdk::Layout
