#include "word/SourceLines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/StandardWidths.h"

namespace PdfSdk::Word {
using namespace Layout;
namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t Characters(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += !Continuation(c) && c != '\n' ? 1 : 0;
  return n;
}

std::string WithoutBreaks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

std::string WithoutBlanks(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(),
                            [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }),
             text.end());
  return text;
}

// The pieces of each source line, in order; empty when the lines do not
// follow each other through the runs.
std::vector<std::vector<LinePiece>> Split(const Paragraph& p) {
  std::vector<std::vector<LinePiece>> out(p.lines.size());
  for (size_t i = 0; i < p.lines.size(); ++i) {
    const SourceLine& from = p.lines[i];
    const bool last = i + 1 == p.lines.size();
    const size_t toRun = last ? p.runs.size() - 1 : p.lines[i + 1].run;
    const size_t toOffset = last ? p.runs.back().text.size() : p.lines[i + 1].offset;
    if (toRun >= p.runs.size() || toRun < from.run || (toRun == from.run && toOffset < from.offset))
      return {};
    for (size_t r = from.run; r <= toRun; ++r) {
      const std::string& text = p.runs[r].text;
      const size_t a = r == from.run ? std::min(from.offset, text.size()) : 0;
      const size_t b = r == toRun ? std::min(toOffset, text.size()) : text.size();
      if (b > a) out[i].push_back({r, text.substr(a, b - a), 0});
    }
  }
  return out;
}

// The spacing of one line: monospaced pieces keep the source's own pitch
// (a typewriter face in running text is narrower or wider than the reader's,
// and spreading that over the whole line would move every word beside it);
// the rest of the difference is spread over the other characters.
struct LineSpacing {
  std::vector<int> own;   // per piece: its characters' spacing, or kSpread
  long extra = 0;         // twentieths of a point for the other characters together
  size_t characters = 0;  // the other characters
};
constexpr int kSpread = std::numeric_limits<int>::min();

// What the line's characters need for the reader's faces to end it where
// the source did; false when a face's widths are not known or the line holds
// what spacing cannot mend (a tab, text set far apart, raised or lowered
// text).
bool Extra(const Paragraph& p, const SourceLine& line, const std::vector<LinePiece>& pieces,
           float lead, LineSpacing& out) {
  if (!line.gaps.empty() || pieces.empty()) return false;
  float width = 0, owned = 0;
  size_t all = 0;
  out = LineSpacing{};
  for (const LinePiece& piece : pieces) {
    const Run& run = p.runs[piece.run];
    const TextStyle& s = run.style;
    const std::string text = WithoutBreaks(piece.text);
    if (s.valign != VerticalAlign::Baseline || text.find('\t') != std::string::npos) return false;
    const float advance = Model::StandardAdvance(s.family, s.bold, s.italic, text);
    if (advance < 0) return false;
    const size_t n = Characters(text);
    width += advance * s.size;
    all += n;
    int own = kSpread;
    if (s.monospace && run.sourceChars > 0 && n > 0) {
      const float pitch = run.sourceAdvance / static_cast<float>(run.sourceChars);
      own = static_cast<int>(std::lround((pitch - advance * s.size / static_cast<float>(n)) * 20));
      owned += static_cast<float>(own) / 20.f * static_cast<float>(n);
    } else {
      out.characters += n;
    }
    out.own.push_back(own);
  }
  if (all < 2) return false;
  const float source = line.box.Width() - lead;
  const float each = (source - width) / static_cast<float>(all - 1);
  // More than this is no difference of faces: the line is not what its box says.
  if (std::fabs(each) > 0.25f * p.runs[pieces.front().run].style.size) return false;
  // The last character's spacing does not move the line's end.
  if (out.own.back() == kSpread && out.characters > 0) --out.characters;
  if (out.characters == 0) return true;  // all monospaced: each keeps its pitch
  out.extra = std::lround((source - width - owned) * 20);
  return true;
}

// Spreads the line's extra over the gaps after the characters that have no
// spacing of their own (all but the last): the first characters take one
// twentieth more where it does not divide evenly.
std::vector<LinePiece> Spread(std::vector<LinePiece> pieces, const LineSpacing& line) {
  const long gaps = std::max<long>(1, static_cast<long>(line.characters));
  const long base = static_cast<long>(std::floor(static_cast<double>(line.extra) / gaps));
  long more = line.extra - base * gaps;  // characters that take base + 1
  std::vector<LinePiece> out;
  for (size_t k = 0; k < pieces.size(); ++k) {
    LinePiece& piece = pieces[k];
    if (line.own[k] != kSpread) {
      piece.spacing = line.own[k];
      out.push_back(std::move(piece));
      continue;
    }
    size_t cut = 0;  // bytes of the piece that take base + 1
    while (more > 0 && cut < piece.text.size()) {
      if (piece.text[cut] == '\n') break;
      ++cut;
      while (cut < piece.text.size() && Continuation(static_cast<unsigned char>(piece.text[cut])))
        ++cut;
      --more;
    }
    if (cut > 0) out.push_back({piece.run, piece.text.substr(0, cut), static_cast<int>(base + 1)});
    if (cut < piece.text.size())
      out.push_back({piece.run, piece.text.substr(cut), static_cast<int>(base)});
  }
  return out;
}

// Whether the step between lines a and b departs from the paragraph's.
bool Uneven(const Paragraph& p, const SourceLine& a, const SourceLine& b) {
  return std::fabs(b.baseline - a.baseline - p.lineStep) > std::max(1.f, 0.1f * p.lineStep);
}

// The part of p from line first up to (not including) line end.
Paragraph Part(const Paragraph& p, size_t first, size_t end) {
  Paragraph part = p;
  const SourceLine& from = p.lines[first];
  const bool last = end == p.lines.size();
  const size_t toRun = last ? p.runs.size() : p.lines[end].run;
  const size_t toOffset = last ? 0 : p.lines[end].offset;
  part.runs.clear();
  for (size_t r = from.run; r < p.runs.size() && r <= toRun; ++r) {
    Run run = p.runs[r];
    const size_t b = r == toRun ? std::min(toOffset, run.text.size()) : run.text.size();
    const size_t a = r == from.run ? std::min(from.offset, b) : 0;
    run.text = run.text.substr(a, b - a);
    part.runs.push_back(std::move(run));
  }
  if (!last && !part.runs.empty()) {
    // The line end joining took in goes back to what the page shows.
    std::string& text = part.runs.back().text;
    while (!text.empty() && (text.back() == '\n' || (text.back() == ' ' && !p.preformatted)))
      text.pop_back();
    if (!p.preformatted) text += p.lines[end].ending;
  }
  part.lines.assign(p.lines.begin() + static_cast<std::ptrdiff_t>(first),
                    p.lines.begin() + static_cast<std::ptrdiff_t>(end));
  for (SourceLine& line : part.lines) {
    if (line.run == from.run) line.offset -= std::min(line.offset, from.offset);
    for (LineGap& gap : line.gaps)
      if (gap.run == from.run) gap.offset -= std::min(gap.offset, from.offset);
    line.run -= from.run;
    for (LineGap& gap : line.gaps) gap.run -= from.run;
  }
  part.lines.front().ending.clear();
  part.box = Rect{};
  for (const SourceLine& line : part.lines) part.box.Include(line.box);
  if (first > 0) {
    part.borders.top = {};
    part.list = {};
    part.firstLine = 0;
    part.headingLevel = 0;
  }
  if (!last) part.borders.bottom = {};
  return part;
}

// The shaded space between lines above and below of p, beyond its own step.
Paragraph ShadedGap(const Paragraph& p, const SourceLine& above, const SourceLine& below) {
  Paragraph gap;
  gap.shading = p.shading;
  gap.borders = p.borders;
  gap.borders.top = gap.borders.bottom = {};
  gap.align = p.align;
  gap.indentLeft = p.indentLeft;
  gap.indentRight = p.indentRight;
  gap.lineStep = below.baseline - above.baseline - p.lineStep;
  gap.box = {p.box.x0, above.box.y1, p.box.x1, std::max(above.box.y1, below.box.y0)};
  return gap;
}

}  // namespace

std::vector<Paragraph> EvenStretches(const Paragraph& p) {
  if (p.lineStep <= 0 || p.lines.size() < 2 || p.runs.empty()) return {p};
  const bool shaded = p.shading != kNoFill;
  std::vector<size_t> starts = {0};
  for (size_t i = 1; i < p.lines.size(); ++i) {
    const SourceLine& a = p.lines[i - 1];
    const SourceLine& b = p.lines[i];
    // The lines must follow each other through the runs to be cut apart.
    if (b.run < a.run || (b.run == a.run && b.offset < a.offset) || b.run >= p.runs.size())
      return {p};
    // A shaded gap can only add space.
    if (Uneven(p, a, b) && (!shaded || b.baseline - a.baseline > p.lineStep)) starts.push_back(i);
  }
  if (starts.size() == 1) return {p};
  std::vector<Paragraph> parts;
  for (size_t k = 0; k < starts.size(); ++k) {
    if (shaded && k > 0) parts.push_back(ShadedGap(p, p.lines[starts[k] - 1], p.lines[starts[k]]));
    parts.push_back(Part(p, starts[k], k + 1 < starts.size() ? starts[k + 1] : p.lines.size()));
    // Inside one box every part keeps the box's sides.
    if (shaded) parts.back().box.x0 = p.box.x0, parts.back().box.x1 = p.box.x1;
  }
  return parts;
}

SourceLineText BySourceLines(const Paragraph& p) {
  SourceLineText out;
  if (p.lines.empty() || p.runs.empty()) return out;
  for (const Run& r : p.runs)
    if (r.field != RunField::None) return out;
  std::vector<std::vector<LinePiece>> lines = Split(p);
  if (lines.empty()) return out;
  out.measured = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<LinePiece>& pieces = lines[i];
    const bool last = i + 1 == lines.size();
    if (!last && !p.preformatted) {
      // The blank joining took in for the line end goes; the split word's
      // hyphen comes back.
      if (!pieces.empty() && pieces.back().text.back() == ' ') pieces.back().text.pop_back();
      if (!pieces.empty()) pieces.back().text += p.lines[i + 1].ending;
      if (!pieces.empty() && pieces.back().text.empty()) pieces.pop_back();
    }
    LineSpacing spacing;
    // A list marker is written apart from the runs and its text starts at
    // the hanging indent.
    const bool marker = i == 0 && p.list.kind != ListKind::None;
    if ((!marker || p.firstLine < 0) &&
        Extra(p, p.lines[i], pieces, marker ? -p.firstLine : 0.f, spacing))
      pieces = Spread(std::move(pieces), spacing);
    else
      out.measured = false;
    if (!last && !p.preformatted) {
      if (pieces.empty()) pieces.push_back({std::min(p.lines[i].run, p.runs.size() - 1), {}, 0});
      pieces.back().text += '\n';
    }
    for (LinePiece& piece : pieces) out.pieces.push_back(std::move(piece));
  }
  return out;
}

int FixedPitchSpacing(const Run& run) {
  const TextStyle& s = run.style;
  if (!s.monospace || run.sourceChars == 0 || run.field != RunField::None ||
      s.valign != VerticalAlign::Baseline)
    return 0;
  // The source counts visible characters only; so does the face.
  const std::string visible = WithoutBlanks(run.text);
  const size_t characters = Characters(visible);
  const float face = Model::StandardAdvance(s.family, s.bold, s.italic, visible);
  if (characters == 0 || face < 0) return 0;
  const float each = run.sourceAdvance / static_cast<float>(run.sourceChars) -
                     face * s.size / static_cast<float>(characters);
  // Beyond this the source is no typewriter face of the usual proportions
  // (letter-spaced, or a misread width): glyphs must not run together.
  return static_cast<int>(std::lround(20 * std::clamp(each, -0.12f * s.size, 0.25f * s.size)));
}

}  // namespace PdfSdk::Word
