#include "layout/Lines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "layout/Paragraphs.h"

namespace PdfSdk::Layout {
namespace {

// A gap wider than this many ems between two characters of one baseline
// separates columns or table cells, never words.
constexpr float kSplitGapEm = 0.9f;
// Text drawn again this close to itself (a shadow, a bold made by drawing
// twice) is one text.
constexpr float kRedrawnEm = 0.1f;
// A gap wider than this many ems without a space character still means one.
constexpr float kWordGapEm = 0.2f;

LChar FromModel(const Model::Char& c, const Model::Page& page) {
  LChar out;
  out.mono = c.font < page.fonts.size() && page.fonts[c.font].monospace;
  out.code = c.code;
  out.box = c.box;
  out.baseline = c.baseline;
  out.size = c.size;
  out.font = c.font;
  out.color = c.color;
  return out;
}

void Finish(Line& line) {
  line.box = Rect{};
  std::vector<float> gaps;  // between visible characters, blanks included
  const LChar* prev = nullptr;
  for (const LChar& c : line.chars) {
    if (IsSpace(c.code)) continue;
    if (prev != nullptr) {
      const float gap = (c.box.x0 - prev->box.x1) / std::max(0.1f, std::max(c.size, prev->size));
      if (gap > 0.15f && gap < kSplitGapEm) gaps.push_back(gap);
    }
    prev = &c;
  }
  if (!gaps.empty()) {
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    line.wordGap = gaps[gaps.size() / 2];
  }
  std::map<int, int> sizes;  // size in tenths -> count
  for (const LChar& c : line.chars) {
    line.box.Include(c.box);
    if (!IsSpace(c.code)) ++sizes[static_cast<int>(std::lround(c.size * 10))];
  }
  int best = 0, bestCount = -1;
  for (const auto& [size, count] : sizes)
    if (count > bestCount) best = size, bestCount = count;
  line.size = best / 10.f;
  std::vector<float> baselines;
  for (const LChar& c : line.chars)
    if (std::fabs(c.size - line.size) < 0.05f) baselines.push_back(c.baseline);
  if (baselines.empty())
    for (const LChar& c : line.chars) baselines.push_back(c.baseline);
  std::nth_element(baselines.begin(), baselines.begin() + baselines.size() / 2, baselines.end());
  line.baseline = baselines[baselines.size() / 2];
  for (LChar& c : line.chars) {
    c.valign = VerticalAlign::Baseline;
    if (c.size < 0.85f * line.size && c.baseline < line.baseline - 0.15f * line.size)
      c.valign = VerticalAlign::Super;
    else if (c.size < 0.9f * line.size && c.baseline > line.baseline + 0.1f * line.size)
      c.valign = VerticalAlign::Sub;
  }
}

// Spaces as a reader expects them: one between words, none at the ends, none
// between CJK characters that merely stand apart.
void NormaliseSpaces(Line& line) {
  std::vector<LChar> out;
  out.reserve(line.chars.size());
  for (size_t i = 0; i < line.chars.size(); ++i) {
    const LChar& c = line.chars[i];
    if (c.code == U'\t') {  // only contents lines hold one: it stands for their leader
      while (!out.empty() && out.back().code == U' ') out.pop_back();
      out.push_back(c);
      continue;
    }
    if (IsSpace(c.code)) {
      if (out.empty() || (IsSpace(out.back().code) && !c.mono) || out.back().code == U'\t')
        continue;
      // Look at the next visible character to decide.
      size_t j = i + 1;
      while (j < line.chars.size() && IsSpace(line.chars[j].code)) ++j;
      if (j == line.chars.size()) continue;
      const LChar& next = line.chars[j];
      const float gap = next.box.x0 - out.back().box.x1;
      if ((IsCjk(out.back().code) || IsCjk(next.code)) && gap < 0.5f * c.size) continue;
      LChar space = c;
      space.code = U' ';
      out.push_back(space);
      continue;
    }
    if (!out.empty() && !IsSpace(out.back().code)) {
      const LChar& prev = out.back();
      const float gap = c.box.x0 - prev.box.x1;
      const bool cjk = IsCjk(prev.code) && IsCjk(c.code);
      if (gap > kWordGapEm * std::max(c.size, prev.size) && !cjk) {
        LChar space = prev;
        space.code = U' ';
        space.box.x0 = prev.box.x1;
        space.box.x1 = c.box.x0;
        // Monospaced text keeps its alignment: one blank per character cell.
        const float cell = prev.box.Width();
        const int blanks = prev.mono && c.mono && cell > 0.5f
                               ? std::clamp(static_cast<int>(std::lround(gap / cell)), 1, 80)
                               : 1;
        for (int k = 0; k < blanks; ++k) out.push_back(space);
      }
    }
    out.push_back(c);
  }
  while (!out.empty() && IsSpace(out.back().code)) out.pop_back();
  line.chars = std::move(out);
}

// Splits MuPDF's lines at wide gaps and where drawing jumps backwards.
// The typical gap between words of a line, in ems: justified text stretches
// it, and only a gap well beyond it separates columns or cells.
float WordGapEm(const Model::TextLine& tl) {
  std::vector<float> gaps;
  const Model::Char* last = nullptr;
  for (const Model::Char& c : tl.chars) {
    if (c.code == U' ' || c.code < 0x20) continue;
    if (last != nullptr) {
      const float em = std::max(0.1f, std::max(c.size, last->size));
      const float gap = (c.box.x0 - last->box.x1) / em;
      if (gap > 0.15f && gap < kSplitGapEm) gaps.push_back(gap);
    }
    last = &c;
  }
  if (gaps.empty()) return 0.3f;
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  return gaps[gaps.size() / 2];
}

bool Redrawn(const Rect& a, const Rect& b, float size) {
  const float near = kRedrawnEm * std::max(0.1f, size);
  return std::fabs(a.x0 - b.x0) < near && std::fabs(a.x1 - b.x1) < near &&
         std::fabs(a.y0 - b.y0) < near && std::fabs(a.y1 - b.y1) < near;
}

// Of text drawn twice at nearly one place, the copy drawn last (on top).
void DropRedrawn(std::vector<Line>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t j = i + 1; j < lines.size(); ++j)
      if (std::fabs(lines[i].size - lines[j].size) < 0.05f &&
          Redrawn(lines[i].box, lines[j].box, lines[i].size) &&
          lines[i].Text() == lines[j].Text()) {
        lines[i].chars.clear();
        break;
      }
  lines.erase(
      std::remove_if(lines.begin(), lines.end(), [](const Line& l) { return l.chars.empty(); }),
      lines.end());
}

// Splits MuPDF's lines at wide gaps and where drawing jumps backwards.
std::vector<Line> Fragments(const Model::Page& page) {
  std::vector<Line> out;
  for (const Model::TextLine& tl : page.lines) {
    const float splitEm = std::max(kSplitGapEm, 3 * WordGapEm(tl));
    Line cur;
    int last = -1;  // last visible character of cur
    for (const Model::Char& mc : tl.chars) {
      if (mc.code < 0x20 && mc.code != U'\t') continue;
      LChar c = FromModel(mc, page);
      if (c.code == U'\t' || c.code == 0xA0) c.code = U' ';
      if (!IsSpace(c.code) && last >= 0) {
        LChar& prev = cur.chars[last];
        if (c.code == prev.code && std::fabs(c.size - prev.size) < 0.05f &&
            Redrawn(c.box, prev.box, c.size)) {
          prev = c;  // the same glyph drawn again over itself
          continue;
        }
        const float em = std::max(c.size, prev.size);
        const float gap = c.box.x0 - prev.box.x1;
        // Monospaced text aligns with blanks; only a very wide gap splits it.
        const float limit = (c.mono && prev.mono ? 6.f : splitEm) * em;
        if (gap > limit || c.box.x1 < prev.box.x0 - 0.5f * em) {
          out.push_back(std::move(cur));
          cur = Line{};
          last = -1;
        }
      }
      cur.chars.push_back(c);
      if (!IsSpace(c.code)) last = static_cast<int>(cur.chars.size()) - 1;
    }
    out.push_back(std::move(cur));
  }
  std::vector<Line> kept;
  for (Line& l : out) {
    while (!l.chars.empty() && IsSpace(l.chars.back().code)) l.chars.pop_back();
    size_t lead = 0;
    while (lead < l.chars.size() && IsSpace(l.chars[lead].code)) ++lead;
    l.chars.erase(l.chars.begin(), l.chars.begin() + static_cast<std::ptrdiff_t>(lead));
    if (l.chars.empty()) continue;
    Finish(l);
    kept.push_back(std::move(l));
  }
  DropRedrawn(kept);
  return kept;
}

// Folds g into f: superscripts, subscripts and pieces of one baseline that
// MuPDF drew as lines of their own.
// A list marker or a section number ("2.1", "A.3", "IV") standing apart
// from the text it belongs to.
bool MarkerOnly(const Line& l) {
  const std::string text = l.Text();
  ListInfo info;
  if (text.size() <= 8 && ParseListMarker(text + " x", info) == text.size() + 1) return true;
  if (text.empty() || text.size() > 8) return false;
  int part = 0;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (++part > 3) return false;
    } else if (c == '.' && part > 0) {
      part = 0;
    } else {
      return false;
    }
  }
  return std::isdigit(static_cast<unsigned char>(text[0])) || (text.size() >= 2 && text[1] == '.');
}

bool Joinable(const Line& f, const Line& g) {
  const float em = std::max(f.size, g.size);
  // A list marker set apart from its text by a tab stop.
  const Line& left = f.box.x0 <= g.box.x0 ? f : g;
  const Line& right = f.box.x0 <= g.box.x0 ? g : f;
  if (std::fabs(f.baseline - g.baseline) < 0.15f * em && right.box.x0 > left.box.x1 &&
      right.box.x0 - left.box.x1 < 5 * em && MarkerOnly(left))
    return true;
  if (std::fabs(f.baseline - g.baseline) < 0.15f * em && right.box.x0 > left.box.x1 - 1 &&
      right.box.x0 - left.box.x1 < 6 * em && left.chars.back().mono && right.chars.front().mono)
    return true;  // monospaced text set apart by blanks
  const float gapRight = g.box.x0 - f.box.x1;
  const float gapLeft = f.box.x0 - g.box.x1;
  // Pieces of one baseline join across a gap no wider than their own word
  // spacing allows (justified lines stretch it), never across a gutter.
  const float wordGap = std::clamp(3 * std::max(f.wordGap, g.wordGap), 0.5f, 1.1f);
  const float gap = std::max(gapRight, gapLeft);
  if (std::fabs(f.baseline - g.baseline) < 0.15f * em && std::fabs(f.size - g.size) < 0.2f * em &&
      gap > -0.2f * em && gap < wordGap * em)
    return true;
  const bool adjacent = (gapRight > -0.2f * em && gapRight < 0.5f * em) ||
                        (gapLeft > -0.2f * em && gapLeft < 0.5f * em);
  if (!adjacent) return false;
  // A small piece beside a bigger line, standing within its height.
  const Line& big = f.size >= g.size ? f : g;
  const Line& small = f.size >= g.size ? g : f;
  if (small.size > 0.87f * big.size) return false;
  const float cy = small.box.CenterY();
  return cy > big.box.y0 - 0.3f * big.size && cy < big.box.y1 + 0.2f * big.size;
}

void Merge(Line& into, Line& from) {
  into.chars.insert(into.chars.end(), from.chars.begin(), from.chars.end());
  std::stable_sort(into.chars.begin(), into.chars.end(),
                   [](const LChar& a, const LChar& b) { return a.box.x0 < b.box.x0; });
  from.chars.clear();
  Finish(into);
}

// A sentence's space in a stretched justified line (after a footnote mark,
// too) can be wider than Joinable allows; text of the lines above and below
// running through the gap tells it from a gutter or a cell boundary.
constexpr float kSentenceGapEm = 2.5f;

bool EndsSentence(const Line& l) {
  for (auto c = l.chars.rbegin(); c != l.chars.rend(); ++c) {
    if (c->valign == VerticalAlign::Super || c->code == U')' || c->code == U'"' ||
        c->code == U'\'' || c->code == 0x2019 || c->code == 0x201D)
      continue;  // a footnote mark or closing quote after the stop
    return c->code == U'.' || c->code == U'!' || c->code == U'?' || c->code == U':' ||
           c->code == U';';
  }
  return false;
}

bool HasInkWithin(const Line& l, float x0, float x1) {
  for (const LChar& c : l.chars)
    if (!IsSpace(c.code) && c.box.x0 < x1 && c.box.x1 > x0) return true;
  return false;
}

// The nearest lines above and below the gap between left and right (pieces
// of one baseline) run through it, and there is at least one of them.
bool NeighboursCrossGap(const std::vector<Line>& lines, const Line& left, const Line& right) {
  const float em = std::max(left.size, right.size);
  const float x0 = left.box.x1, x1 = right.box.x0;
  float nearest[2] = {-1, -1};  // distance to the closest baseline above, below
  for (const Line& l : lines) {
    if (l.chars.empty() || l.box.x1 < x0 || l.box.x0 > x1) continue;
    const float d = l.baseline - left.baseline;
    if (std::fabs(d) < 0.6f * em || std::fabs(d) > 2.f * em) continue;
    float& best = nearest[d > 0];
    if (best < 0 || std::fabs(d) < best) best = std::fabs(d);
  }
  bool any = false;
  for (int side = 0; side < 2; ++side) {
    if (nearest[side] < 0) continue;
    bool crossed = false;
    for (const Line& l : lines) {
      const float d = l.baseline - left.baseline;
      if (!l.chars.empty() && (d > 0) == (side == 1) &&
          std::fabs(std::fabs(d) - nearest[side]) < 0.3f * em)
        crossed = crossed || HasInkWithin(l, x0, x1);
    }
    if (!crossed) return false;
    any = true;
  }
  return any;
}

bool JoinableAtSentence(const std::vector<Line>& lines, const Line& f, const Line& g) {
  const Line& left = f.box.x0 <= g.box.x0 ? f : g;
  const Line& right = f.box.x0 <= g.box.x0 ? g : f;
  const float em = std::max(f.size, g.size);
  const float gap = right.box.x0 - left.box.x1;
  if (std::fabs(f.baseline - g.baseline) > 0.15f * em || std::fabs(f.size - g.size) > 0.2f * em ||
      gap <= 0 || gap > kSentenceGapEm * em || gap > 4 * std::max(f.wordGap, g.wordGap) * em)
    return false;
  return EndsSentence(left) && NeighboursCrossGap(lines, left, right);
}

}  // namespace

void MarkRuledText(const Model::Page& page, const std::vector<Rect>& tables,
                   std::vector<Line>& lines) {
  for (const Model::Rule& rule : page.rules) {
    const Rect& r = rule.box;
    if (!rule.Horizontal() || r.Height() > 2.f || r.Width() < 3.f) continue;
    bool inTable = false;
    for (const Rect& t : tables)
      inTable =
          inTable || (r.x0 >= t.x0 - 2 && r.x1 <= t.x1 + 2 && r.y0 >= t.y0 - 2 && r.y1 <= t.y1 + 2);
    if (inTable) continue;
    const float cy = r.CenterY();
    for (Line& line : lines) {
      if (r.x1 < line.box.x0 || r.x0 > line.box.x1) continue;
      const float b = line.baseline, s = line.size;
      const bool under = cy >= b - 0.5f && cy <= b + 0.3f * s;
      const bool through = cy >= b - 0.45f * s && cy <= b - 0.15f * s;
      if (!under && !through) continue;
      for (LChar& c : line.chars) {
        const float x = c.box.CenterX();
        if (x < r.x0 - 0.5f || x > r.x1 + 0.5f) continue;
        (under ? c.underline : c.strike) = true;
      }
      // A blank is marked only between marked words.
      for (size_t i = 0; i < line.chars.size(); ++i) {
        LChar& c = line.chars[i];
        if (!IsSpace(c.code)) continue;
        const bool inside = i > 0 && i + 1 < line.chars.size();
        c.underline =
            c.underline && inside && line.chars[i - 1].underline && line.chars[i + 1].underline;
        c.strike = c.strike && inside && line.chars[i - 1].strike && line.chars[i + 1].strike;
      }
    }
  }
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x3000; }

bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x2FA1F);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    AppendUtf8(out, 0xFFFD);
  }
}

std::string Line::Text() const {
  std::string s;
  for (const LChar& c : chars) AppendUtf8(s, c.code);
  return s;
}

float Line::FirstWordWidth() const {
  if (chars.empty()) return 0;
  float x1 = chars.front().box.x1;
  for (const LChar& c : chars) {
    if (IsSpace(c.code)) break;
    x1 = c.box.x1;
    if (IsCjk(c.code)) break;  // one CJK character is a word for wrapping
  }
  return x1 - chars.front().box.x0;
}

std::vector<Line> BuildLines(const Model::Page& page) {
  std::vector<Line> lines = Fragments(page);
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return a.box.y0 < b.box.y0; });
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].chars.empty()) continue;
    for (size_t j = i + 1; j < lines.size(); ++j) {
      if (lines[j].chars.empty()) continue;
      const float em = std::max(lines[i].size, lines[j].size);
      if (lines[j].box.y0 > lines[i].box.y1 + 0.5f * em) break;
      if (Joinable(lines[i], lines[j])) {
        Merge(lines[i], lines[j]);
        j = i;  // the grown line may now reach pieces it skipped
      }
    }
  }
  // Once every line is whole, pieces parted at a sentence's wide space.
  for (size_t i = 0; i < lines.size(); ++i) {
    for (size_t j = 0; j < lines.size() && !lines[i].chars.empty(); ++j) {
      if (j == i || lines[j].chars.empty() || !JoinableAtSentence(lines, lines[i], lines[j]))
        continue;
      Merge(lines[i], lines[j]);
      j = 0;
    }
  }
  std::vector<Line> out;
  for (Line& l : lines) {
    if (l.chars.empty()) continue;
    RefreshLine(l, page);
    if (!l.chars.empty()) out.push_back(std::move(l));
  }
  return out;
}

std::vector<Line> SplitRunningPieces(std::vector<Line> lines, const Model::Page& page) {
  std::vector<Line> out;
  for (Line& line : lines) {
    if (!line.tabs.empty()) {  // a contents line: its stops hold it together
      out.push_back(std::move(line));
      continue;
    }
    Line cur;
    float lastEnd = 0, lastSize = 0;  // of the last visible character of cur
    for (const LChar& c : line.chars) {
      const float em = std::max(c.size, lastSize);
      if (!IsSpace(c.code) && lastSize > 0 &&
          c.box.x0 - lastEnd > std::max(2.f, 3 * line.wordGap) * em) {
        RefreshLine(cur, page);
        out.push_back(std::move(cur));
        cur = Line{};
        lastSize = 0;
      }
      cur.chars.push_back(c);
      if (!IsSpace(c.code)) lastEnd = c.box.x1, lastSize = c.size;
    }
    RefreshLine(cur, page);
    if (!cur.chars.empty()) out.push_back(std::move(cur));
  }
  return out;
}

void RefreshLine(Line& l, const Model::Page& page) {
  NormaliseSpaces(l);
  if (l.chars.empty()) return;
  Finish(l);
  bool bold = true, any = false;
  for (const LChar& c : l.chars) {
    if (IsSpace(c.code)) continue;
    any = true;
    bold = bold && c.font < page.fonts.size() && page.fonts[c.font].bold;
  }
  l.bold = any && bold;
}

}  // namespace PdfSdk::Layout
