/*
 * Holds the helpers shared by the Word writers. They derive margins from a page layout and merge
 * page margins into section margins, decide which pictures float beside text, assign list
 * paragraphs to list instances, rank heading sizes, key running headers and footers, and clean
 * text and font names. For exact mode they also give frame geometry: drawn borders, frame top,
 * line height and indents. ListTracker and HeadingRanks keep state, so they take paragraphs in
 * document order, and Resolve is meaningful only once every heading is registered.
 */
#include "word/WriterCommon.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace PdfSdk::Word {

using namespace Layout;

namespace {

// The piece of running text that stands first (header) or last (footer).
const Paragraph* Outermost(const std::vector<Paragraph>& pieces, bool last) {
  // Pieces without runs or lines are skipped; if none qualifies, the result is nullptr.
  const Paragraph* out = nullptr;
  for (const Paragraph& p : pieces) {
    if (p.runs.empty() || p.lines.empty()) continue;
    // A header compares first-line baselines and keeps the smallest, the highest on the page. A
    // footer keeps the largest last-line baseline. The comparison is strict, so ties keep the
    // earlier piece.
    if (out == nullptr || (last ? p.lines.back().baseline > out->lines.back().baseline
                                : p.lines.front().baseline < out->lines.front().baseline))
      out = &p;
  }
  return out;
}

// A page without the header (or footer) has no say in its distance.
void WidenRunning(float& section, bool& sectionHas, float page, bool pageHas) {
  // Suppose both or neither have the running piece: the smaller distance wins. If only the page
  // has it, the page's value replaces the section's; if only the section has it, the section's
  // value stays. For example, section 30 without a header and page 20 with one gives 20, and the
  // flag becomes true.
  if (sectionHas == pageHas)
    section = std::min(section, page);
  else if (pageHas)
    section = page;
  sectionHas = sectionHas || pageHas;
}

}  // namespace

// Each margin is clamped to 18..144 points; with empty content every margin keeps its default of
// 72.
Margins MarginsOf(const PageLayout& layout, bool exact) {
  Margins m;
  const Rect& c = layout.content;
  auto clamp = [](float v) { return std::clamp(v, 18.f, 144.f); };
  if (!c.Empty()) {
    m.left = clamp(c.x0);
    m.right = clamp(layout.width - c.x1);
    m.top = clamp(c.y0);
    m.bottom = clamp(layout.height - c.y1);
    // Short or narrow content is no reason for wide margins: pages are laid
    // out symmetrically unless the content says otherwise.
    m.right = std::min(m.right, std::max(m.left, 36.f));
    m.bottom = std::min(m.bottom, std::max(m.top, 36.f));
  }
  Rect header, footer;
  for (const Paragraph& p : layout.header) header.Include(p.box);
  for (const Paragraph& p : layout.footer) footer.Include(p.box);
  // The header distance is the top of the union of header boxes, kept between 9 and the top
  // margin. Without a header it is half the top margin.
  m.header = header.Empty() ? m.top / 2 : std::clamp(header.y0, 9.f, m.top);
  // The footer distance is measured from the bottom edge to the footer boxes' lowest point and
  // kept between 9 and the bottom margin.
  m.footer = footer.Empty() ? m.bottom / 2 : std::clamp(layout.height - footer.y1, 9.f, m.bottom);
  m.hasHeader = !header.Empty();
  m.hasFooter = !footer.Empty();
  // Exact mode measures from the outermost baseline instead. A header baseline at 40 with a line
  // height of 12 gives 40 − 0.8·12 = 30.4.
  if (exact) {
    if (const Paragraph* p = Outermost(layout.header, false))
      m.header =
          std::clamp(p->lines.front().baseline - kExactAscent * FrameLineHeight(*p), 9.f, m.top);
    if (const Paragraph* p = Outermost(layout.footer, true))
      m.footer = std::clamp(
          layout.height - p->lines.back().baseline - (1 - kExactAscent) * FrameLineHeight(*p), 9.f,
          m.bottom);
  }
  return m;
}

// Width and height stay at least one point even when the margins meet or overlap.
Rect TextArea(const PageLayout& layout, const Margins& m) {
  return {m.left, m.top, std::max(m.left + 1, layout.width - m.right),
          std::max(m.top + 1, layout.height - m.bottom)};
}

// left and right are left untouched, so the section keeps its own.
void Widen(Margins& section, const Margins& page) {
  section.top = std::min(section.top, page.top);
  section.bottom = std::min(section.bottom, page.bottom);
  WidenRunning(section.header, section.hasHeader, page.header, page.hasHeader);
  WidenRunning(section.footer, section.hasFooter, page.footer, page.hasFooter);
}

// The page's top, bottom, header and footer are the starting point; Widen then takes the smaller
// of each against the previous section.
Margins NextSection(const Margins& previous, const Margins& page) {
  Margins next = page;
  next.left = previous.left;
  next.right = previous.right;
  Widen(next, previous);
  return next;
}

std::vector<int> FloatsBeside(const PageLayout& layout) {
  const std::vector<Block>& blocks = layout.blocks;
  std::vector<int> into(blocks.size(), -1);
  // Paragraph positions are measured from the flowing-mode left margin, which is the default of
  // MarginsOf.
  const float textLeft = MarginsOf(layout).left;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& f = blocks[i];
    // Only figures that are not background can float.
    if (f.kind != BlockKind::Figure || f.figure.background) continue;
    const Rect& box = f.box;
    // Paragraphs next to it in reading order that stand right of it and
    // share some of its height.
    auto beside = [&](size_t k) {
      const Block& b = blocks[k];
      if (b.kind != BlockKind::Paragraph) return false;
      const Paragraph& p = b.paragraph;
      // Where its lines start as written (a one-line title under a wider
      // rule keeps its place by its first-line indent).
      const float first = p.lines.size() <= 1 ? p.firstLine : std::min(0.f, p.firstLine);
      const float left = textLeft + p.indentLeft + first;
      // The block must overlap the figure vertically, and its text must start no more than one
      // point left of the figure's right edge.
      return b.box.y0 < box.y1 && b.box.y1 > box.y0 && left >= box.x1 - 1;
    };
    // The run grows outward from the figure through consecutive paragraph blocks that stand beside
    // it, before and after it in block order.
    size_t first = i, last = i;
    while (first > 0 && beside(first - 1)) --first;
    while (last + 1 < blocks.size() && beside(last + 1)) ++last;
    // With no paragraph beside it, the figure stays in the flow.
    if (first == last) continue;
    float bottom = 0;
    for (size_t k = first; k <= last; ++k)
      if (k != i) bottom = std::max(bottom, blocks[k].box.y1);
    // The tolerance is two points. A figure ending at 300 floats beside text ending at 299, but
    // not beside text ending at 297.
    if (bottom < box.y1 - 2) continue;  // it would hang over what follows
    // The anchor is the first paragraph of the run. When the figure itself opens the run, the
    // anchor is the block right after it.
    into[i] = static_cast<int>(first == i ? i + 1 : first);
  }
  return into;
}

// For example, picture top 110, paragraph top 100, 6 points of space before and no top border give
// 10 + 6 = 16.
float FloatTop(const Paragraph& p, const Rect& picture) {
  const BorderLine& top = DrawnBorders(p, nullptr).top;
  const float above = p.spaceBefore + (top.Present() ? top.space + top.width : 0.f);
  return picture.y0 - p.box.y0 + above;
}

bool PageShift::Near(const PageShift& o) const {
  // Both sides must lie within two points.
  return std::fabs(left - o.left) <= 2 && std::fabs(right - o.right) <= 2;
}

// A positive value means the page's margin is wider than the section's, so its text stands further
// in.
PageShift ShiftOf(const Margins& section, const Margins& page) {
  return {page.left - section.left, page.right - section.right};
}

std::string PortableMarker(const ListInfo& info) {
  // Numbered and other non-bullet markers pass through unchanged.
  if (info.kind != ListKind::Bullet) return info.marker;
  // Symbol and Wingdings bullets as PDFs carry them (U+F0xx, UTF-8).
  static const std::pair<const char*, const char*> kSymbols[] = {
      {"\xEF\x82\xB7", "\xE2\x80\xA2"},  // U+F0B7 -> bullet
      {"\xEF\x82\xA7", "\xE2\x96\xAA"},  // U+F0A7 -> small square
      {"\xEF\x82\xA8", "\xE2\x96\xA1"},  // U+F0A8 -> white square
      {"\xEF\x83\x98", "\xE2\x9E\xA2"},  // U+F0D8 -> arrowhead
      {"\xEF\x81\xB6", "\xE2\x9D\x96"},  // U+F076 -> diamond
      {"\xEF\x83\xBC", "\xE2\x9C\x93"},  // U+F0FC -> check mark
  };
  // The table is checked first, so its mapped symbols keep their own look.
  for (const auto& [from, to] : kSymbols)
    if (info.marker == from) return to;
  // Any other private-use character: a plain bullet.
  if (info.marker.size() == 3 && static_cast<unsigned char>(info.marker[0]) == 0xEE)
    return "\xE2\x80\xA2";
  if (info.marker.size() == 3 && static_cast<unsigned char>(info.marker[0]) == 0xEF &&
      static_cast<unsigned char>(info.marker[1]) < 0xA4)
    return "\xE2\x80\xA2";
  return info.marker;
}

namespace {

std::string LevelText(const ListInfo& info, int level) {
  if (info.kind == ListKind::Bullet) return PortableMarker(info);
  // The number placeholder is level + 1. For example, prefix "(", suffix ")" and level 1 give
  // "(%2)".
  return info.prefix + "%" + std::to_string(level + 1) + info.suffix;
}

bool SameLevel(const ListLevel& def, const ListInfo& info, int level) {
  // Bullets match whatever their numFormat; numbered levels must also agree on format.
  return def.kind == info.kind && def.text == LevelText(info, level) &&
         (info.kind == ListKind::Bullet || def.numFormat == info.numFormat);
}

}  // namespace

int ListTracker::Place(const ListInfo& info) {
  // Levels are clamped to 0..8 so they index the nine-entry arrays.
  const int level = std::clamp(info.level, 0, 8);
  bool fits = current_ >= 0;
  if (fits) {
    const ListLevel& def = instances_[current_].levels[level];
    if (def.set) {
      // The expected number is the level's start when nothing has been shown there since the last
      // reset, otherwise the last number plus one. After 3 an item numbered 4 continues; one
      // numbered 5 starts a new instance.
      const int expected = last_[level] == 0 ? def.start : last_[level] + 1;
      fits =
          SameLevel(def, info, level) && (info.kind == ListKind::Bullet || info.value == expected);
    } else {
      // A level not yet defined in the current instance accepts any deeper item; at level 0 it
      // accepts only an item of the same kind as level 0.
      fits = level > 0 || instances_[current_].levels[0].kind == info.kind;
    }
  }
  // A new instance clears every level's last number.
  if (!fits) {
    instances_.emplace_back();
    current_ = static_cast<int>(instances_.size()) - 1;
    last_.fill(0);
  }
  ListLevel& def = instances_[current_].levels[level];
  // The first paragraph to use a level fixes its definition for the rest of that instance.
  if (!def.set) {
    def.set = true;
    def.kind = info.kind;
    def.numFormat = info.kind == ListKind::Bullet ? "bullet" : info.numFormat;
    def.text = LevelText(info, level);
    def.start = info.kind == ListKind::Bullet ? 1 : info.value;
  }
  last_[level] = info.kind == ListKind::Bullet ? 1 : info.value;
  // Clearing deeper levels makes the next sub-item restart from its own start value.
  for (int k = level + 1; k < 9; ++k) last_[k] = 0;
  return current_;
}

void FitInto(float& w, float& h, float maxW, float maxH) {
  // Non-positive sizes or limits leave w and h unchanged.
  if (w <= 0 || h <= 0 || maxW <= 0 || maxH <= 0) return;
  // The scale is capped at 1, so images are never enlarged. For example, 400×200 into 300×300
  // scales by 0.75 to 300×150.
  const float scale = std::min({1.f, maxW / w, maxH / h});
  w *= scale;
  h *= scale;
}

int HeadingRanks::Register(float size, bool bold, int page) {
  // The page of the first registered heading is the one the title must appear on.
  if (firstPage_ < 0) firstPage_ = page;
  for (size_t i = 0; i < classes_.size(); ++i) {
    // A class matches within 0.3 points of size and the same weight; the first match wins.
    if (std::fabs(classes_[i].size - size) < 0.3f && classes_[i].bold == bold) {
      ++classes_[i].count;
      return static_cast<int>(i);
    }
  }
  classes_.push_back({size, bold, 1, page});
  return static_cast<int>(classes_.size()) - 1;
}

std::vector<int> HeadingRanks::Resolve() const {
  std::vector<int> order(classes_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const Class& x = classes_[a];
    const Class& y = classes_[b];
    // Larger sizes rank first; at equal size bold ranks above regular.
    return x.size != y.size ? x.size > y.size : x.bold > y.bold;
  });
  std::vector<int> levels(classes_.size(), 1);
  size_t rank = 0;
  // A title exists only when there are at least two classes and the top class was used once, on
  // the first heading page.
  if (order.size() > 1 && classes_[order[0]].count == 1 &&
      classes_[order[0]].firstPage == firstPage_) {
    levels[order[0]] = 0;
    rank = 1;
  }
  // The following classes take levels 1, 2, … and are capped at 6. For example, 24 pt used once on
  // that page, then 18 and 14, gives 0, 1 and 2.
  for (size_t k = rank; k < order.size(); ++k)
    levels[order[k]] = std::min(6, static_cast<int>(k - rank) + 1);
  return levels;
}

void ReplaceMarkers(std::string& text, const std::string& open, const std::string& close,
                    const std::function<std::string(int)>& name) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    const size_t at = text.find(open, pos);
    // An open marker with no close after it ends the scan, and the rest is copied verbatim.
    if (at == std::string::npos) break;
    const size_t end = text.find(close, at + open.size());
    if (end == std::string::npos) break;
    out.append(text, pos, at - pos);
    // atoi reads the digits right after open; non-numeric text gives 0.
    out += name(std::atoi(text.c_str() + at + open.size()));
    pos = end + close.size();
  }
  out.append(text, pos, std::string::npos);
  text = std::move(out);
}

bool PageNumbering::Follows(const PageLayout& layout) {
  // A page without a printed number never breaks the numbering.
  if (layout.printedNumber <= 0) return true;
  if (start < 0) {
    // The first numbered page sets the start so that earlier pages count. With 2 pages held and
    // printed number 5, start is 3. A printed number below the pages held cannot begin the
    // numbering.
    if (layout.printedNumber < pages) return false;
    start = layout.printedNumber - pages;
    style = layout.numberStyle;
    return true;
  }
  // Later pages must keep the style and show exactly start plus the pages held.
  return style == layout.numberStyle && start + pages == layout.printedNumber;
}

std::string RunningKey(const std::vector<Paragraph>& paragraphs) {
  std::string key;
  for (const Paragraph& p : paragraphs) {
    for (const Run& run : p.runs) {
      if (run.field != RunField::None) {  // computed by the reader on every page
        // The page field and any other field get different markers.
        key += run.field == RunField::Page ? "\x01" : "\x02";
        continue;
      }
      for (char c : run.text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
          // Each run of digits collapses into one '#', even across runs, so "Page 12" and "Page 7"
          // both give "Page #".
          if (key.empty() || key.back() != '#') key += '#';
        } else {
          key += c;
        }
      }
    }
    // A rule under the header is part of it.
    if (p.borders.Any()) key += '\x03';
    // A separator per paragraph keeps different splits of the same text apart.
    key += '\n';
  }
  return key;
}

std::string FontFamilyName(const std::string& family) {
  std::string out;
  for (char c : family) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above are kept, so UTF-8 names survive.
    if (std::isalnum(u) || c == ' ' || c == '-' || c == '_' || c == '.' || u >= 0x80) out += c;
  }
  return out;
}

std::string CleanText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Every other control byte, carriage return included, is dropped.
    if (c < 0x20 && c != '\t' && c != '\n') continue;
    // U+FFFE and U+FFFF are not allowed in XML.
    if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        static_cast<unsigned char>(text[i + 2]) >= 0xBE) {
      // The whole three-byte sequence is skipped, not just its first byte.
      i += 2;
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

ParagraphBorders DrawnBorders(const Paragraph& p, const Rect* frame) {
  ParagraphBorders out = p.borders;
  const bool filled = p.shading != kNoFill;
  for (BorderLine* side : {&out.top, &out.bottom, &out.left, &out.right}) {
    // For a filled paragraph, each absent side with positive space gets a 0.25-point line in the
    // shading colour.
    if (side->Present() || !filled || side->space <= 0) continue;
    side->width = 0.25f;
    side->color = p.shading;
  }
  if (frame != nullptr) {
    // A frame shows the top and bottom of the box only where it reaches
    // beyond the text: the box's first and last paragraph.
    if (frame->y0 > p.box.y0 - 0.5f) out.top = {};
    if (frame->y1 < p.box.y1 + 0.5f) out.bottom = {};
    // Readers draw a frame's top and bottom border spaces unshaded and
    // make the frame taller by them: shaded text keeps its lines tight.
    if (filled) out.top.space = out.bottom.space = 0;
  }
  return out;
}

float FrameLineHeight(const Paragraph& p) {
  // A positive baseline step is used as it is, and a paragraph without runs returns its step even
  // when that step is 0. Otherwise the height is 1.2 times the largest run: 10 pt text gives 12.
  if (p.lineStep > 0 || p.runs.empty()) return p.lineStep;
  float size = 0;
  for (const Run& r : p.runs) size = std::max(size, r.style.size);
  return 1.2f * size;
}

float FrameTop(const Paragraph& p, const Rect& frame, const ParagraphBorders& drawn) {
  // With no top border drawn, the frame starts at the top of the first exact-height line. A
  // baseline at 100 with a height of 12 gives 90.4.
  if (!p.lines.empty() && !p.runs.empty() && !drawn.top.Present())
    return p.lines.front().baseline - kExactAscent * FrameLineHeight(p);
  // Unshaded text under a drawn top border keeps the frame's own top.
  if (p.shading == kNoFill) return frame.y0;
  return p.box.y0 - (drawn.top.Present() ? drawn.top.width : 0.f);
}

SharedFrame SharedFrameOf(const Paragraph& p, const Rect& frame) {
  SharedFrame shared;
  shared.drawn = DrawnBorders(p, &frame);
  shared.top = FrameTop(p, frame, shared.drawn);
  return shared;
}

float FirstLineIndent(const Paragraph& p, bool framed) {
  // Inside a frame, a single line drops a positive first-line shift but keeps a hanging, negative
  // one.
  return framed && p.lines.size() <= 1 && p.firstLine > 0 ? 0.f : p.firstLine;
}

std::pair<float, float> FrameIndents(const Paragraph& p, const Rect& frame,
                                     const ParagraphBorders& drawn) {
  auto inset = [](float gap, const BorderLine& side) {
    const float used = side.Present() ? side.space + side.width : 0.f;
    // An inset survives only if it is more than one point after the border's space and width are
    // taken off.
    return gap - used > 1.f ? gap - used : 0.f;
  };
  // The box starts at a hanging first line; the other lines stand further in.
  float left = inset(p.box.x0 - frame.x0, drawn.left) - std::min(0.f, FirstLineIndent(p, true));
  float right = inset(frame.x1 - p.box.x1, drawn.right);
  // Text set to one side keeps to its side without the other indent.
  if (p.align == Align::Left) right = 0;
  if (p.align == Align::Right) left = 0;
  return {left, right};
}

}  // namespace PdfSdk::Word
