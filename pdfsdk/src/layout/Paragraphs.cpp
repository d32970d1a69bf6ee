/*
 * Turns the lines of one region into paragraphs: BuildParagraphs walks the lines in order, decides
 * at each pair whether a new paragraph starts (spacing, size, weight, indent, list markers,
 * contents entries) and hands each gathered set to Finish. Finish writes the text as styled runs
 * through Builder, joining lines with JoinText so split-word hyphens go, and records for each
 * source line where it starts in the runs, what the join took off and its wide gaps. It then sets
 * alignment, indents, line step, tab stops for contents entries, heading level and the two flags
 * Continues reads. ContinueParagraph later merges a paragraph cut by a page end, remapping the
 * next paragraph's line positions into the merged runs.
 */
#include "layout/Paragraphs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>

#include "layout/Leaders.h"
#include "layout/Median.h"

namespace PdfSdk::Layout {
namespace {

// Leading code points ParseListMarker takes as bullets; a match still needs a blank and text after
// it.
const char32_t kBullets[] = {0x2022, 0x25E6, 0x25AA, 0x25AB, 0x25A0, 0x25A1, 0x25CF, 0x25CB,
                             0x25BA, 0x25B6, 0x2013, 0x2014, U'-',   U'*',   0x00B7, 0x2713,
                             0x2714, 0x27A2, 0xF0B7, 0xF0A7, 0xF0D8, 0xF076, 0xF0FC, 0x2043,
                             0x2219, 0x25C6, 0x2666, 0xF0A8, 0x25AC, 0x2023, 0xF06C};

// Decodes one UTF-8 sequence at text[pos]; advances pos.
char32_t Decode(const std::string& text, size_t& pos) {
  const auto c = static_cast<unsigned char>(text[pos]);
  // The lead byte sets how many continuation bytes follow, none to three; the loop stops at the
  // end of text.
  const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  ++pos;
  for (int i = 0; i < extra && pos < text.size(); ++i, ++pos)
    cp = (cp << 6) | (static_cast<unsigned char>(text[pos]) & 0x3F);
  return cp;
}

// Start of the code point that ends just before end.
size_t Back(const std::string& text, size_t end) {
  // Steps back over continuation bytes to the lead byte; end 0 gives 0, which JoinText tells apart
  // by checking lastPos.
  if (end == 0) return 0;
  size_t p = end - 1;
  while (p > 0 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) --p;
  return p;
}

// Lowercase covers ASCII and the upper half of Latin-1 only; any other letter counts as not lower
// in the case test of JoinText.
bool IsLower(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= 0xDF && c <= 0xFF); }
bool IsLetter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x24F);
}

// Joins text with what follows (starting with first): a hyphen that split a
// word goes, CJK needs no blank, everything else one blank.
void JoinText(std::string& text, char32_t first) {
  // last is the final code point and before the one ahead of it. Trace "conver-" + 's': 'r' and
  // 's' are both lowercase letters, so the hyphen is erased and no blank added; "Jean-" + 'P'
  // differs in case, so the hyphen stays and a blank follows.
  if (text.empty()) return;
  const size_t lastPos = Back(text, text.size());
  size_t at = lastPos;
  const char32_t last = Decode(text, at);
  at = Back(text, lastPos);
  const char32_t before = lastPos > 0 ? Decode(text, at) : 0;
  // "conver-" + "sion", "OP-" + "TIONAL"; "Jean-" + "Paul" keeps its hyphen.
  const bool split = IsLetter(before) && IsLetter(first) && IsLower(first) == IsLower(before);
  if ((last == U'-' || last == 0x00AD || last == 0x2010) && split) {
    text.erase(lastPos);
    return;
  }
  // A soft hyphen that split no word is dropped anyway; then a CJK neighbour or a trailing blank
  // means no blank is added.
  if (last == 0x00AD) text.erase(lastPos);
  if (IsCjk(last) || IsCjk(first) || last == U' ') return;
  text += ' ';
}

// JoinText, returning what it took off the end of text (a split word's hyphen).
std::string JoinTaking(std::string& text, char32_t first) {
  // Keeps the last four bytes at most, joins, then walks forward while old and new text agree;
  // what is left of the old tail was taken. "conver-": old "ver-", new "conver", the match stops
  // after "ver" and "-" is returned. A join that only appends a blank returns an empty string.
  const size_t before = text.size();
  const size_t start = before - std::min<size_t>(before, 4);
  const std::string old = text.substr(start);
  JoinText(text, first);
  size_t k = start;
  while (k < text.size() && k < before && text[k] == old[k - start]) ++k;
  return old.substr(k - start);
}

// A gap inside a line wider than this many ems (and than three word gaps)
// sets text apart rather than separating words.
constexpr float kWideGapEm = 0.8f;

// Colon and semicolon count as sentence ends, so a line ending in one never leaves its paragraph
// open.
bool EndsSentence(char32_t c) {
  return c == U'.' || c == U'!' || c == U'?' || c == U':' || c == U';' || c == 0x3002 ||
         c == 0xFF01 || c == 0xFF1F;
}

// Holds one paragraph in the making: the lines gathered so far and, for its first line, the parsed
// list marker and how many characters it takes; Finish turns it into a Paragraph.
struct Builder {
  const Region& region;
  const Model::Page& page;
  std::vector<const Line*> lines;
  size_t markerChars = 0;  // characters of the first line taken by a list marker
  ListInfo list;

  void Append(Paragraph& p, const LChar& c) const {
    TextStyle style = StyleOf(c, page);
    // A blank joins the run before it, unless that one is raised, lowered
    // or marked where the blank is not.
    if (IsSpace(c.code) && !p.runs.empty()) {
      const TextStyle& prev = p.runs.back().style;
      if (prev.valign == VerticalAlign::Baseline && prev.underline == c.underline &&
          prev.strike == c.strike)
        style = prev;
    }
    if (p.runs.empty() || !(p.runs.back().style == style)) p.runs.push_back({style, {}});
    AppendUtf8(p.runs.back().text, c.code);
    p.runs.back().CountSource(c.code, c.box.Width());
  }

  // The characters of line from index `from` on, noting where the line set
  // text far apart (wider than its own word spacing stretches).
  void AppendLine(Paragraph& p, const Line& line, size_t from) const {
    // Gaps are measured between visible characters only, so blanks between them do not hide a gap.
    // The threshold is the larger of 0.8 em and three word gaps: at size 10 and wordGap 0.3 it is
    // max(8, 9) = 9 units. Pairs of monospaced characters are left out.
    const LChar* last = nullptr;  // the last visible character
    for (size_t k = from; k < line.chars.size(); ++k) {
      const LChar& c = line.chars[k];
      Append(p, c);
      if (IsSpace(c.code)) continue;
      const float em = last != nullptr ? std::max(c.size, last->size) : 0;
      if (last != nullptr && !(c.mono && last->mono) &&
          c.box.x0 - last->box.x1 > std::max(kWideGapEm, 3 * line.wordGap) * em) {
        std::string bytes;
        AppendUtf8(bytes, c.code);
        // The gap goes on the source line last pushed, at c's run and the byte offset where c's
        // UTF-8 starts, with c's page x.
        p.lines.back().gaps.push_back(
            {p.runs.size() - 1, p.runs.back().text.size() - bytes.size(), c.box.x0});
      }
      last = &c;
    }
  }

  void JoinLine(Paragraph& p, const Line& next) const {
    // Each later line gets a SourceLine marking where its text begins in the runs after the join
    // and what the join removed, so writers can rebuild the source line breaks; an empty paragraph
    // or line leaves run and offset at their defaults.
    SourceLine line;
    line.box = next.box;
    line.baseline = next.baseline;
    if (!p.runs.empty() && !next.chars.empty()) {
      line.ending = JoinTaking(p.runs.back().text, next.chars.front().code);
      line.run = p.runs.size() - 1;
      line.offset = p.runs.back().text.size();
    }
    p.lines.push_back(std::move(line));
  }
};

bool StartsList(const Line& line) {
  // Any line whose text parses as a list marker starts a new paragraph in BuildParagraphs.
  ListInfo info;
  return ParseListMarker(line.Text(), info) > 0;
}

// Centres within 0.6 em but left edges more than 0.6 of a's size apart, so plain left-aligned
// lines of similar length do not count as centred.
bool Centered(const Line& a, const Line& b) {
  return std::fabs(a.box.CenterX() - b.box.CenterX()) < 0.6f * std::max(a.size, b.size) &&
         std::fabs(a.box.x0 - b.box.x0) > 0.6f * a.size;
}

Align AlignmentOf(const std::vector<const Line*>& ls, const Region& r) {
  // A single line is judged by its gaps to the region's edges: width 400, left gap 100 and right
  // gap 110 differ by 10, under max(20, size), so it is centred. A left gap over 30% with the line
  // ending within one em of the right edge makes it right-aligned.
  const float width = r.x1 - r.x0;
  const Line& first = *ls.front();
  if (ls.size() == 1) {
    const float leftGap = first.box.x0 - r.x0, rightGap = r.x1 - first.box.x1;
    if (leftGap > 0.1f * width &&
        std::fabs(leftGap - rightGap) < std::max(0.05f * width, first.size))
      return Align::Center;
    if (leftGap > 0.3f * width && rightGap < first.size) return Align::Right;
    return Align::Left;
  }
  // Left edges are compared from the second line, since the first may be indented, and right edges
  // to the widest line leaving out the last, which may end short; both matching means justified.
  const float tol = 0.25f * first.size + 1.f;
  bool lefts = true, rights = true, centers = true;
  const float x0 = ls[1]->box.x0;
  float maxX1 = 0;
  for (const Line* l : ls) maxX1 = std::max(maxX1, l->box.x1);
  for (size_t i = 0; i < ls.size(); ++i) {
    const Line& l = *ls[i];
    if (i > 0 && std::fabs(l.box.x0 - x0) > tol) lefts = false;
    if (i + 1 < ls.size() && std::fabs(l.box.x1 - maxX1) > tol) rights = false;
    if (std::fabs(l.box.CenterX() - first.box.CenterX()) > tol) centers = false;
  }
  if (lefts && rights) return Align::Justify;
  if (centers && !lefts) return Align::Center;
  if (rights && std::fabs(ls.back()->box.x1 - maxX1) <= tol && !lefts) return Align::Right;
  return Align::Left;
}

Paragraph Finish(Builder& b) {
  Paragraph p;
  const auto& ls = b.lines;
  for (const Line* l : ls) p.box.Include(l->box);
  // The first source line starts at run 0, offset 0; later lines get theirs from JoinLine as they
  // are joined.
  p.lines.push_back({0, 0, {}, ls.front()->box, ls.front()->baseline, {}});
  // Runs.
  for (size_t i = 0; i < ls.size(); ++i) {
    if (i > 0) b.JoinLine(p, *ls[i]);
    // Only the first line skips its marker characters, so the marker lives in list rather than in
    // the text.
    b.AppendLine(p, *ls[i], i == 0 ? b.markerChars : 0);
  }
  while (!p.runs.empty() && p.runs.back().text.empty()) p.runs.pop_back();
  p.list = b.list;
  const Region& r = b.region;
  const bool entry = IsLeaderLine(*ls.back());  // of a contents page
  p.align = entry ? Align::Left : AlignmentOf(ls, r);
  // Where the first line's text starts: past its marker when there is one and the marker does not
  // fill the whole line.
  const float firstX = b.markerChars > 0 && b.markerChars < ls.front()->chars.size()
                           ? ls.front()->chars[b.markerChars].box.x0
                           : ls.front()->box.x0;
  float otherX = firstX;
  if (ls.size() > 1) {
    otherX = ls[1]->box.x0;
    for (size_t i = 1; i < ls.size(); ++i) otherX = std::min(otherX, ls[i]->box.x0);
  }
  // List items hang, marker left of the text. Region at 72, marker at 72, text at 90: indentLeft
  // 18, firstLine -18, markerX 0.
  if (p.list.kind != ListKind::None) {
    p.indentLeft = firstX - r.x0;
    p.firstLine = ls.front()->box.x0 - firstX;
    p.list.markerX = ls.front()->box.x0 - r.x0;
  } else if (p.align == Align::Left || p.align == Align::Justify) {
    // Left or justified text indents to the leftmost later line, the first line offset from it; a
    // one-line paragraph takes its own start. Centred and right-aligned paragraphs keep no
    // indents.
    p.indentLeft = otherX - r.x0;
    p.firstLine = firstX - otherX;
    if (ls.size() == 1) p.indentLeft = firstX - r.x0, p.firstLine = 0;
  }
  // Offsets under 2 units count as none; a small negative left indent becomes zero.
  if (p.indentLeft < 2) p.indentLeft = std::max(0.f, p.indentLeft);
  if (std::fabs(p.firstLine) < 2) p.firstLine = 0;
  if (ls.size() > 1 && (p.align == Align::Left || p.align == Align::Justify)) {
    float maxX1 = 0;
    for (const Line* l : ls) maxX1 = std::max(maxX1, l->box.x1);
    // A right indent is kept only when even the widest line stops more than 1.5 em short of the
    // region's edge.
    const float right = r.x1 - maxX1;
    if (right > 1.5f * ls.front()->size) p.indentRight = right;
  }
  // The median step between baselines, 0 for a single line.
  std::vector<float> steps;
  for (size_t i = 1; i < ls.size(); ++i) steps.push_back(ls[i]->baseline - ls[i - 1]->baseline);
  p.lineStep = Median(steps, 0);
  if (entry) {
    // Its stops; never a heading, list or open end.
    for (const Line* l : ls)
      for (const TabStop& stop : l->tabs)
        p.tabs.push_back({stop.position - r.x0, stop.align, stop.leader});
    // Stops of every line are gathered before sorting, so a wrapped entry carries those of each of
    // its lines.
    std::sort(p.tabs.begin(), p.tabs.end(),
              [](const TabStop& x, const TabStop& y) { return x.position < y.position; });
    // A wrapped title stops where the source's did, short of the number; the
    // number's stop lies beyond that.
    p.indentRight =
        ls.size() > 1 ? std::max(0.f, r.x1 - ls.front()->box.x1 - 0.5f * ls.front()->size) : 0.f;
    return p;
  }
  // Headings: larger than body text, or short and wholly bold.
  const float size = p.MainSize();
  const std::string text = p.Text();
  bool allBold = true;
  for (const Line* l : ls) allBold = allBold && l->bold;
  // Only short text outside table cells can become a heading: up to three lines and 200 bytes.
  if (!r.inCell && ls.size() <= 3 && text.size() <= 200 && !text.empty()) {
    // Ratios to body size: body 10 and size 16 give 1.6, level 1; 13 gives level 2; 11.2 gives
    // level 3. Level 4 needs one or two wholly bold lines near body size, not ending in a period
    // or comma and not a list item.
    const float ratio = size / std::max(1.f, r.bodySize);
    const char32_t lastChar = ls.back()->chars.back().code;
    if (ratio >= 1.6f)
      p.headingLevel = 1;
    else if (ratio >= 1.3f)
      p.headingLevel = 2;
    else if (ratio >= 1.12f)
      p.headingLevel = 3;
    else if (allBold && ratio > 0.95f && ls.size() <= 2 && text.size() <= 120 && lastChar != U'.' &&
             lastChar != U',' && p.list.kind == ListKind::None)
      p.headingLevel = 4;
    // A bulleted item set larger than the body is an item all the same (slides
    // set their lists so).
    if (p.list.kind == ListKind::Bullet) p.headingLevel = 0;
    // The rebuild has no list, so the recursion reaches this branch only once and the heading's
    // number stays in its text.
    if (p.headingLevel > 0 && p.list.kind != ListKind::None) {
      // A numbered heading keeps its number as text.
      Builder plain{b.region, b.page, b.lines, 0, {}};
      const int level = p.headingLevel;
      p = Finish(plain);
      p.headingLevel = level;
    }
    if (p.headingLevel > 0) {
      p.headingSize = size;
      p.headingBold = allBold;
    }
  }
  if (p.headingLevel == 0) {
    const Line& lastLine = *ls.back();
    // The last line reaching within 1.5 em of the right edge without ending a sentence lets
    // Continues join the next paragraph to this one.
    p.openEnd =
        lastLine.box.x1 >= r.x1 - 1.5f * lastLine.size && !EndsSentence(lastLine.chars.back().code);
    const char32_t first = ls.front()->chars.front().code;
    // Starts with a lowercase letter within half an em of the region's left edge and is no list
    // item.
    p.continuation = p.list.kind == ListKind::None && IsLower(first) &&
                     ls.front()->box.x0 < r.x0 + 0.5f * ls.front()->size;
  }
  return p;
}

}  // namespace

// A font index outside page.fonts leaves family and weight at the TextStyle defaults. Sizes round
// to half units, 10.26 becoming 10.5, and never fall below 1, so nearly equal sizes share a run.
TextStyle StyleOf(const LChar& c, const Model::Page& page) {
  TextStyle s;
  if (c.font < page.fonts.size()) {
    const Model::Font& f = page.fonts[c.font];
    s.family = f.family;
    s.bold = f.bold;
    s.italic = f.italic;
    s.monospace = f.monospace;
  }
  s.size = std::round(c.size * 2) / 2;
  if (s.size < 1) s.size = 1;
  s.color = c.color;
  s.valign = c.valign;
  s.underline = c.underline;
  s.strike = c.strike;
  return s;
}

// Sums the letters, subtracting one smaller than the letter after it: "iv" gives -1 + 5 = 4, "xiv"
// 10 - 1 + 5 = 14. Any other character, the next one included, gives 0.
int RomanValue(const std::string& s) {
  static const std::map<char, int> kValues = {{'i', 1}, {'v', 5}, {'x', 10}, {'l', 50}, {'c', 100}};
  int total = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    auto it = kValues.find(static_cast<char>(std::tolower(static_cast<unsigned char>(s[i]))));
    if (it == kValues.end()) return 0;
    int v = it->second;
    int next = 0;
    if (i + 1 < s.size()) {
      auto n = kValues.find(static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 1]))));
      if (n == kValues.end()) return 0;
      next = n->second;
    }
    total += v < next ? -v : v;
  }
  return total;
}

// Returns the byte length of the marker with its blanks, or 0 for none; a marker needs at least
// one blank and text after that. "12. Intro": token "12", close '.', blanks end at byte 4, so 4,
// decimal, value 12.
size_t ParseListMarker(const std::string& text, ListInfo& info) {
  if (text.empty()) return 0;
  size_t pos = 0;
  const char32_t first = Decode(text, pos);
  auto blanks = [&](size_t at) {
    size_t n = at;
    while (n < text.size() && text[n] == ' ') ++n;
    return n > at && n < text.size() ? n : 0;
  };
  // Bullets match on the first code point alone; info.marker holds its bytes.
  for (char32_t b : kBullets) {
    if (first != b) continue;
    const size_t end = blanks(pos);
    if (end == 0) return 0;
    info.kind = ListKind::Bullet;
    info.marker = text.substr(0, pos);
    return end;
  }
  // Numbers: "12.", "3)", "(4)", "b.", "(c)", "iv.", "IV)".
  size_t i = 0;
  std::string prefix;
  if (text[0] == '(') prefix = "(", i = 1;
  // The token is at most six letters or digits; an opening '(' demands a closing ')'.
  size_t start = i;
  while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])) && i - start < 6) ++i;
  if (i == start || i >= text.size()) return 0;
  const std::string token = text.substr(start, i - start);
  const char close = text[i];
  if (close != '.' && close != ')') return 0;
  if (!prefix.empty() && close != ')') return 0;
  const size_t end = blanks(i + 1);
  if (end == 0) return 0;
  bool digits = std::all_of(token.begin(), token.end(),
                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (digits) {
    // More than three digits are never taken as a marker, nor passed to stoi.
    if (token.size() > 3) return 0;
    info.numFormat = "decimal";
    info.value = std::stoi(token);
  } else if (const int roman = RomanValue(token);
             roman > 0 &&
             (token.size() > 1 || std::string("ivxIVX").find(token[0]) != std::string::npos)) {
    // Roman comes before letters: several letters, or a lone i, v or x, that read as a numeral. So
    // "i." is roman 1, while "c)" falls through to the letter branch as 3.
    const bool lower = std::islower(static_cast<unsigned char>(token[0]));
    info.numFormat = lower ? "lowerRoman" : "upperRoman";
    info.value = roman;
  } else if (token.size() == 1 && std::isalpha(static_cast<unsigned char>(token[0]))) {
    const bool lower = std::islower(static_cast<unsigned char>(token[0]));
    info.numFormat = lower ? "lowerLetter" : "upperLetter";
    // Letters count from a or A as 1.
    info.value = std::tolower(static_cast<unsigned char>(token[0])) - 'a' + 1;
  } else {
    return 0;
  }
  info.kind = ListKind::Number;
  info.prefix = prefix;
  info.suffix = std::string(1, close);
  // The marker keeps the text up to and including the closing sign, the opening '(' too.
  info.marker = text.substr(0, i + 1);
  return end;
}

std::vector<Paragraph> BuildParagraphs(const std::vector<const Line*>& lines, const Region& region,
                                       const Model::Page& page) {
  std::vector<Paragraph> out;
  if (lines.empty()) return out;
  // Only steps between 0.8 and 2 ems of the lower line count, so paragraph gaps and overlapping
  // lines do not sway the median; with none, 1.2 times the first line's size.
  std::vector<float> steps;
  for (size_t i = 1; i < lines.size(); ++i) {
    const float d = lines[i]->baseline - lines[i - 1]->baseline;
    if (d > 0.8f * lines[i]->size && d < 2.f * lines[i]->size) steps.push_back(d);
  }
  const float typicalStep = Median(steps, 1.2f * lines.front()->size);

  Builder cur{region, page, {}, 0, {}};
  // Resets the builder for a paragraph beginning at l; a contents entry skips marker parsing.
  auto startWith = [&](const Line* l) {
    cur.lines = {l};
    cur.list = ListInfo{};
    cur.markerChars = 0;
    const std::string text = l->Text();
    // A contents entry keeps its number as text: "1. Introduction ... 3".
    if (size_t bytes = IsLeaderLine(*l) ? 0 : ParseListMarker(text, cur.list); bytes > 0) {
      // Bytes to characters: count code points of the marker.
      size_t n = 0;
      // Counts code points: every byte that is not a continuation byte starts one.
      for (size_t k = 0; k < bytes; ++k)
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) ++n;
      cur.markerChars = n;
    }
  };
  startWith(lines.front());
  for (size_t i = 1; i < lines.size(); ++i) {
    const Line& a = *lines[i - 1];
    const Line& b = *lines[i];
    const float em = std::max(a.size, b.size);
    // The right edge is the furthest end among the paragraph's lines, b and the line after b. Ends
    // 520, 500, 499 at em 10: the first is 20 past the second and the others 1 apart, so 500 is
    // used.
    std::vector<float> ends = {b.box.x1};
    for (const Line* l : cur.lines) ends.push_back(l->box.x1);
    if (i + 1 < lines.size()) ends.push_back(lines[i + 1]->box.x1);
    std::sort(ends.begin(), ends.end(), std::greater<>());
    float right = ends[0];
    // A line set past the edge (an overfull line) tells nothing of where the
    // others end: when two others share an edge well inside it, that is the
    // paragraph's.
    if (ends.size() >= 3 && ends[0] - ends[1] > em && ends[1] - ends[2] < 0.3f * em)
      right = ends[1];
    const float step = b.baseline - a.baseline;
    // Contents entries are never joined, but the title of one may wrap.
    const bool wrapped = cur.lines.size() == 1 && WrapsInto(a, b);
    if (wrapped) {
      cur.list = ListInfo{};  // its number is no list marker
      cur.markerChars = 0;
    }
    // A break comes after a contents entry or before a list marker; on a step over 1.4 typical
    // steps plus 0.5, or under 0.3 em; on a size change over 0.12 em or a change of bold; when the
    // lines do not overlap across; or when a ended early enough that b's first word would have
    // fitted after it.
    bool brk = !wrapped && (IsLeaderLine(a) || StartsList(b) || step > typicalStep * 1.4f + 0.5f ||
                            step < 0.3f * em || std::fabs(a.size - b.size) > 0.12f * em ||
                            a.bold != b.bold || b.box.x0 > a.box.x1 || b.box.x1 < a.box.x0 ||
                            a.box.x1 + 0.3f * a.size + b.FirstWordWidth() < right - 1.f);
    // Centred pairs skip the indent checks. With two or more lines gathered, a left shift over 0.8
    // em breaks; after one line, a deeper indent breaks unless that line opened a list item.
    if (!brk && !wrapped && !Centered(a, b)) {
      if (cur.lines.size() >= 2) {
        brk = std::fabs(b.box.x0 - a.box.x0) > 0.8f * em;
      } else if (b.box.x0 > a.box.x0 + 0.8f * em) {
        brk = cur.list.kind == ListKind::None;
      }
      if (cur.list.kind != ListKind::None && b.box.x0 < a.box.x0 + 0.3f * em &&
          cur.lines.size() == 1)
        brk = true;  // an item's text continues indented, not under its marker
    }
    if (brk) {
      out.push_back(Finish(cur));
      startWith(&b);
    } else {
      cur.lines.push_back(&b);
    }
  }
  // The last gathered paragraph is finished after the loop; lines is not empty here, so there is
  // always one.
  out.push_back(Finish(cur));
  // Hyphen removal or sentence ends may leave empty paragraphs: drop them.
  out.erase(
      std::remove_if(out.begin(), out.end(), [](const Paragraph& p) { return p.runs.empty(); }),
      out.end());
  return out;
}

bool Continues(const Paragraph& p, const Paragraph& next) {
  // Joining needs an open end on a non-heading, a next paragraph flagged as a continuation, text
  // on both sides and main sizes within 0.6.
  return p.openEnd && next.continuation && p.headingLevel == 0 && !p.runs.empty() &&
         !next.runs.empty() && std::fabs(p.MainSize() - next.MainSize()) < 0.6f;
}

void ContinueParagraph(Paragraph& p, const Paragraph& next) {
  size_t at = 0;
  // Joins at the seam using next's first code point, keeping what was removed for the first moved
  // source line.
  const std::string removed = JoinTaking(p.runs.back().text, Decode(next.runs.front().text, at));
  // Where each run of next lands in p: run index and the offset its text starts at.
  std::vector<std::pair<size_t, size_t>> moved;
  for (const Run& run : next.runs) {
    // A run of next merges into p's last run when styles match and neither holds a field; moved
    // records for each run of next its index in p and the offset its text starts at.
    if (p.runs.back().style == run.style && p.runs.back().field == RunField::None &&
        run.field == RunField::None) {
      moved.emplace_back(p.runs.size() - 1, p.runs.back().text.size());
      p.runs.back().text += run.text;
      p.runs.back().sourceAdvance += run.sourceAdvance;
      p.runs.back().sourceChars += run.sourceChars;
    } else {
      moved.emplace_back(p.runs.size(), 0);
      p.runs.push_back(run);
    }
  }
  for (size_t i = 0; i < next.lines.size(); ++i) {
    SourceLine line = next.lines[i];
    // Line and gap positions are remapped: next's run 0 appended to p's last run at offset 40
    // turns a line at run 0 offset 5 into that run at offset 45.
    if (line.run < moved.size()) {
      line.offset += moved[line.run].second;
      line.run = moved[line.run].first;
    }
    for (LineGap& gap : line.gaps) {
      if (gap.run >= moved.size()) continue;
      gap.offset += moved[gap.run].second;
      gap.run = moved[gap.run].first;
    }
    if (i == 0) line.ending = removed;
    p.lines.push_back(std::move(line));
  }
  // The merged paragraph stays open only if next was.
  p.openEnd = next.openEnd;
}

// Blanks are left out, so sourceAdvance over sourceChars is the mean visible glyph width of the
// run.
void Run::CountSource(char32_t code, float advance) {
  if (IsSpace(code)) return;
  sourceAdvance += advance;
  ++sourceChars;
}

void SourceLine::ShiftRuns(size_t by) {
  // The line's start and every gap move by the same count, staying on the runs they pointed to.
  run += by;
  for (LineGap& gap : gaps) gap.run += by;
}

std::string Paragraph::Text() const {
  std::string s;
  for (const Run& r : runs) s += r.text;
  return s;
}

float Paragraph::MainSize() const {
  // Sizes weigh by bytes of text; the map goes in ascending order and only a strictly larger count
  // wins, so a tie goes to the smaller size. No runs give 0.
  std::map<float, size_t> sizes;
  for (const Run& r : runs) sizes[r.style.size] += r.text.size();
  float best = 0;
  size_t count = 0;
  for (const auto& [size, n] : sizes)
    if (n > count) best = size, count = n;
  return best;
}

}  // namespace PdfSdk::Layout
