#include "slides/SlideText.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "word/WriterCommon.h"

namespace PdfSdk::Slides {
namespace {

using Layout::Paragraph;
using Layout::SourceLine;
using Layout::TextStyle;

// Share of the line step above the baseline when lines are set exactly.
constexpr float kAscentShare = 0.8f;

int Hundredths(float points) { return static_cast<int>(std::lround(points * 100)); }

// spacing: points added after each character (page space).
void RunProperties(xml_node rpr, const TextStyle& s, const Placement& at, float opacity,
                   float spacing = 0) {
  rpr.append_attribute("lang") = "en-US";
  rpr.append_attribute("sz") = std::clamp(Hundredths(at.Len(s.size)), 100, 400000);
  if (Hundredths(at.Len(spacing)) != 0)
    rpr.append_attribute("spc") = std::clamp(Hundredths(at.Len(spacing)), -400000, 400000);
  rpr.append_attribute("b") = s.bold ? 1 : 0;
  rpr.append_attribute("i") = s.italic ? 1 : 0;
  if (s.underline) rpr.append_attribute("u") = "sng";
  if (s.strike) rpr.append_attribute("strike") = "sngStrike";
  if (s.valign == Layout::VerticalAlign::Super) rpr.append_attribute("baseline") = 30000;
  if (s.valign == Layout::VerticalAlign::Sub) rpr.append_attribute("baseline") = -25000;
  rpr.append_attribute("dirty") = 0;
  SolidFill(rpr, s.color, opacity);
  const std::string family = Word::FontFamilyName(s.family);
  if (!family.empty())
    for (const char* script : {"a:latin", "a:ea", "a:cs"})
      Add(rpr, script).append_attribute("typeface") = family.c_str();
}

// What a stretch of source lines becomes in a text paragraph, in order.
struct Piece {
  enum Kind : std::uint8_t { Text, Tab, Break };
  Kind kind = Text;
  const TextStyle* style = nullptr;
  std::string text;
  float spacing = 0;     // points after each character
  std::size_t line = 0;  // the source line it stands in
};

const FaceWidths::Measure Measured(FaceWidths& widths, const TextStyle& s,
                                   const std::string& text) {
  return widths.Measured(Word::FontFamilyName(s.family), s.bold, s.italic, text);
}

// Points to add after each character of run so that its text, set in the
// face a presentation program draws for its family, takes the width it took
// on the page: the mean advance of the source's characters against that
// face's. 0 where the face's widths are unknown. Raised and lowered text
// is left alone (programs shrink it by their own measure).
float SpacingOf(const Layout::Run& run, FaceWidths* widths) {
  const TextStyle& s = run.style;
  if (widths == nullptr || run.sourceChars == 0 || s.valign != Layout::VerticalAlign::Baseline)
    return 0;
  const FaceWidths::Measure face = Measured(*widths, s, run.text);
  if (!face.known || face.visibleChars == 0) return 0;
  const float source = run.sourceAdvance / static_cast<float>(run.sourceChars);
  const float mean = face.visible / static_cast<float>(face.visibleChars);
  // Far from the face's widths the source is another face (narrow, or
  // letter-spaced): follow it only so far, glyphs must not run together.
  return std::clamp(source - mean * s.size, -0.08f * s.size, 0.25f * s.size);
}

std::vector<float> Spacings(const Paragraph& p, FaceWidths* widths) {
  std::vector<float> spacing;
  spacing.reserve(p.runs.size());
  for (const Layout::Run& run : p.runs) spacing.push_back(SpacingOf(run, widths));
  return spacing;
}

// The end of what a line holds, before the break: the blank the join put
// there goes, a split word's hyphen comes back.
std::string LineEnd(std::string piece, const std::string& ending) {
  if (!piece.empty() && piece.back() == ' ') piece.pop_back();
  if (ending == "\xC2\xAD") return piece + "-";  // a soft hyphen shows at a line end
  return piece + ending;
}

// A place in the runs where a line begins (a break) or text stood apart (a
// tab), in text order.
struct Cut {
  std::size_t run = 0, offset = 0;
  Piece::Kind kind = Piece::Break;
  std::string ending;
  std::size_t line = 0;  // the source line it begins or stands in
};

// A blank between fixed-pitch text and other text is set in the other font:
// a fixed-pitch blank is wider than the gap the page left there.
void BlanksOutOfMonospace(std::vector<Piece>& pieces) {
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    Piece& a = pieces[i - 1];
    Piece& b = pieces[i];
    if (a.kind != Piece::Text || b.kind != Piece::Text || a.style->monospace == b.style->monospace)
      continue;
    if (a.style->monospace && a.text.size() > 1 && a.text.back() == ' ') {
      a.text.pop_back();
      b.text.insert(0, 1, ' ');
    } else if (b.style->monospace && b.text.size() > 1 && b.text.front() == ' ') {
      b.text.erase(0, 1);
      a.text.push_back(' ');
    }
  }
}

// Spacing that lets a line of the source come out wider than it stood
// makes a presentation program break it where the page did not: each line
// is brought back within its source width (less a little for rounding).
// Lines before line `fill` are set to fill that width: the lines of
// justified text, which programs do not all justify well once spaced.
// Lines held by tab stops, and listings, keep their spacing. Returns false
// when the widths of some text are unknown.
bool FitLines(std::vector<Piece>& pieces, const Paragraph& p, FaceWidths& widths,
              std::size_t fill) {
  if (p.preformatted) return true;
  bool known = true;
  for (std::size_t begin = 0; begin < pieces.size();) {
    std::size_t end = begin;
    while (end < pieces.size() && pieces[end].line == pieces[begin].line) ++end;
    float natural = 0, plain = 0;  // with and without the spacing
    int chars = 0;
    bool tabs = false, ownTabs = false;
    for (std::size_t i = begin; i < end; ++i) {
      const Piece& piece = pieces[i];
      tabs = tabs || piece.kind == Piece::Tab;
      if (piece.kind != Piece::Text) continue;
      ownTabs = ownTabs || piece.text.find('\t') != std::string::npos;
      const FaceWidths::Measure m = Measured(widths, *piece.style, piece.text);
      const int n = m.visibleChars + m.blankChars;
      known = known && m.known;
      plain += (m.visible + m.blanks) * piece.style->size;
      natural += (m.visible + m.blanks) * piece.style->size + static_cast<float>(n) * piece.spacing;
      chars += n;
    }
    // Text with tabs of its own (contents entries, header parts) moves to
    // stops the layout chose: spaced, it could run past them.
    if (ownTabs)
      for (std::size_t i = begin; i < end; ++i) pieces[i].spacing = 0;
    const std::size_t line = pieces[begin].line;
    const Model::Rect& box = p.lines[line].box;
    // A list's first line begins with its marker, which is set apart.
    const float start = line == 0 && p.list.kind != Layout::ListKind::None
                            ? box.x0 + (p.indentLeft - p.list.markerX)
                            : box.x0;
    const float width = box.x1 - start;
    // Other lines give back what the spacing added beyond their width; a
    // face wider than the source's is not squeezed (nothing is lost there).
    const float target = line < fill ? width - std::max(0.5f, 0.005f * width)
                                     : std::max(width - std::max(0.5f, 0.005f * width), plain);
    if (known && !tabs && !ownTabs && chars > 0 && (natural > target + 0.01f || line < fill)) {
      const float more = (target - natural) / static_cast<float>(chars);
      for (std::size_t i = begin; i < end; ++i) {
        // A line the page stretched far (few words, wide blanks) is not
        // filled by spacing its letters apart: it ends a little short.
        const float size = pieces[i].style->size;
        pieces[i].spacing = std::clamp(pieces[i].spacing + std::min(more, 0.05f * size),
                                       -0.1f * size, 0.25f * size);
      }
    }
    begin = end;
  }
  return known;
}

// Pieces of p from line `first` up to line `last` (exclusive): a break where
// each line in between begins, a tab before text the page set apart when
// `tabs` (the blanks before it go).
// spacing: of each run.
std::vector<Piece> PiecesOf(const Paragraph& p, std::size_t first, std::size_t last, bool tabs,
                            const std::vector<float>& spacing) {
  std::vector<Cut> cuts;
  for (std::size_t i = first; i < last; ++i) {
    const SourceLine& line = p.lines[i];
    // A listing's text holds its line ends (blank lines included).
    if (i > first && !p.preformatted)
      cuts.push_back({line.run, line.offset, Piece::Break, line.ending, i});
    if (tabs)
      for (const Layout::LineGap& gap : line.gaps)
        cuts.push_back({gap.run, gap.offset, Piece::Tab, {}, i});
  }
  const std::size_t runs = p.runs.size();
  auto startOf = [&](std::size_t line) {
    if (line >= p.lines.size()) return std::pair<std::size_t, std::size_t>(runs, 0);
    return std::pair<std::size_t, std::size_t>(p.lines[line].run, p.lines[line].offset);
  };
  std::vector<Piece> pieces;
  std::size_t lineNow = first;
  auto add = [&](Piece::Kind kind, const TextStyle& style, std::string text, float apart = 0) {
    if (kind == Piece::Tab) {
      // The blanks before the tab go, across runs.
      while (!pieces.empty() && pieces.back().kind == Piece::Text) {
        std::string& before = pieces.back().text;
        while (!before.empty() && before.back() == ' ') before.pop_back();
        if (!before.empty()) break;
        pieces.pop_back();
      }
    }
    if (kind != Piece::Text) {
      pieces.push_back({kind, &style, std::move(text), apart, lineNow});
      return;
    }
    for (std::size_t from = 0; from <= text.size();) {
      const std::size_t end = std::min(text.find('\n', from), text.size());
      if (end > from)
        pieces.push_back({Piece::Text, &style, text.substr(from, end - from), apart, lineNow});
      if (end < text.size()) pieces.push_back({Piece::Break, &style, {}, 0, lineNow});
      from = end + 1;
    }
  };
  std::size_t next = 0;  // the next cut to place
  auto [run, offset] = startOf(first);
  const auto stop = startOf(last);
  for (; run < runs && std::make_pair(run, offset) < stop; ++run, offset = 0) {
    const std::string& text = p.runs[run].text;
    const TextStyle& style = p.runs[run].style;
    const float apart = run < spacing.size() ? spacing[run] : 0;
    const std::size_t end = run == stop.first ? std::min(stop.second, text.size()) : text.size();
    for (; next < cuts.size() &&
           (cuts[next].run < run || (cuts[next].run == run && cuts[next].offset <= end));
         ++next) {
      const Cut& c = cuts[next];
      const std::size_t cut =
          c.run < run ? offset : std::max(offset, std::min(c.offset, text.size()));
      std::string piece = text.substr(offset, cut - offset);
      if (c.kind == Piece::Break) {
        add(Piece::Text, style, LineEnd(std::move(piece), c.ending), apart);
        add(Piece::Break, style, {});
        lineNow = c.line;
      } else {
        add(Piece::Text, style, std::move(piece), apart);
        add(Piece::Tab, style, "\t", apart);
      }
      offset = cut;
    }
    add(Piece::Text, style, text.substr(offset, end - offset), apart);
  }
  // Breaks at run ends that no run followed (lines emptied by the join).
  static const TextStyle kPlain;
  for (; next < cuts.size(); ++next)
    if (cuts[next].kind == Piece::Break)
      add(Piece::Break, p.runs.empty() ? kPlain : p.runs.back().style, {});
  // Lines that stop before the paragraph's end end as a line does.
  if (last < p.lines.size() && !pieces.empty() && pieces.back().kind == Piece::Text)
    pieces.back().text = LineEnd(std::move(pieces.back().text), p.lines[last].ending);
  BlanksOutOfMonospace(pieces);
  return pieces;
}

// Runs and breaks; text and tabs of one style share a run.
void AddPieces(xml_node para, const std::vector<Piece>& pieces, const Placement& at,
               float opacity) {
  for (std::size_t i = 0; i < pieces.size();) {
    const Piece& piece = pieces[i++];
    if (piece.kind == Piece::Break) {
      RunProperties(Add(Add(para, "a:br"), "a:rPr"), *piece.style, at, opacity);
      continue;
    }
    std::string text = piece.text;
    for (; i < pieces.size() && pieces[i].kind != Piece::Break &&
           *pieces[i].style == *piece.style && pieces[i].spacing == piece.spacing;
         ++i)
      text += pieces[i].text;
    text = Word::CleanText(text);
    if (text.empty()) continue;
    xml_node r = Add(para, "a:r");
    RunProperties(Add(r, "a:rPr"), *piece.style, at, opacity, piece.spacing);
    Add(r, "a:t").text().set(text.c_str());
  }
}

// Where the text after each tab of lines [first, last) stood, from left.
std::vector<float> TabStops(const Paragraph& p, std::size_t first, std::size_t last, float left) {
  std::vector<float> stops;
  for (std::size_t i = first; i < last; ++i)
    for (const Layout::LineGap& gap : p.lines[i].gaps) stops.push_back(gap.x - left);
  std::sort(stops.begin(), stops.end());
  stops.erase(std::unique(stops.begin(), stops.end(), [](float a, float b) { return b - a < 1.f; }),
              stops.end());
  return stops;
}

// Text set apart inside a line keeps its place by a tab to a stop there.
// Stops stand from the left, so a centred or right-aligned paragraph of
// more than one line keeps its blanks; one line is set from the left.
bool KeepsGaps(const Paragraph& p, std::size_t first, std::size_t last) {
  return p.align == Layout::Align::Left || p.align == Layout::Align::Justify || last - first == 1;
}

float StepOf(const Paragraph& p) {
  const float size = std::max(1.f, p.MainSize());
  return p.lineStep > 0.5f * size ? p.lineStep : 1.2f * size;
}

const char* AlignOf(Layout::Align a) {
  switch (a) {
    case Layout::Align::Center:
      return "ctr";
    case Layout::Align::Right:
      return "r";
    case Layout::Align::Justify:
      return "just";
    default:
      return "l";
  }
}

// "arabicPeriod", "alphaLcParenR" ... for a numbered list's marker.
std::string AutoNumberScheme(const Layout::ListInfo& list) {
  std::string kind = "arabic";
  if (list.numFormat == "lowerLetter") kind = "alphaLc";
  if (list.numFormat == "upperLetter") kind = "alphaUc";
  if (list.numFormat == "lowerRoman") kind = "romanLc";
  if (list.numFormat == "upperRoman") kind = "romanUc";
  if (list.prefix == "(") return kind + "ParenBoth";
  return kind + (list.suffix == ")" ? "ParenR" : "Period");
}

void ListMarker(xml_node ppr, const Paragraph& p, bool list) {
  if (!list) {
    Add(ppr, "a:buNone");
    return;
  }
  const TextStyle style = p.runs.empty() ? TextStyle{} : p.runs.front().style;
  if (p.list.kind == Layout::ListKind::Number) {
    xml_node num = Add(ppr, "a:buAutoNum");
    num.append_attribute("type") = AutoNumberScheme(p.list).c_str();
    if (p.list.value != 1) num.append_attribute("startAt") = std::clamp(p.list.value, 1, 32767);
    return;
  }
  const std::string marker = Word::PortableMarker(p.list);
  if (!style.family.empty())
    Add(ppr, "a:buFont").append_attribute("typeface") = Word::FontFamilyName(style.family).c_str();
  Add(ppr, "a:buChar").append_attribute("char") = marker.c_str();
}

// Lines [first, last) of a paragraph as one text paragraph of a box.
struct Block {
  std::size_t first = 0, last = 0;
  Layout::Align align = Layout::Align::Left;
  float spaceBefore = 0;  // points above the first line beyond the line step
};

// The properties of block b of p: alignment, indents from left (the box's
// left edge), line step, list marker, tab stops (from left).
void ParagraphProperties(xml_node para, const Paragraph& p, const Block& b, float left,
                         bool withMarker, const std::vector<float>& stops, const Placement& at) {
  xml_node ppr = Add(para, "a:pPr");
  const bool list = withMarker && p.list.kind != Layout::ListKind::None;
  float marL = 0, indent = 0;
  if (b.first < b.last) {
    const float firstX = p.lines[b.first].box.x0;
    if (list) {
      // The text stands indentLeft into the region, the marker at markerX.
      const float textX = firstX + (p.indentLeft - p.list.markerX);
      marL = textX - left;
      indent = firstX - textX;
    } else if (b.align == Layout::Align::Left || b.align == Layout::Align::Justify) {
      float rest = firstX;
      for (std::size_t i = b.first + 1; i < b.last; ++i) rest = std::min(rest, p.lines[i].box.x0);
      marL = rest - left;
      indent = firstX - rest;
    }
  }
  if (marL > 0.5f) ppr.append_attribute("marL") = Emu(at.Len(marL));
  if (std::fabs(indent) > 0.5f) ppr.append_attribute("indent") = Emu(at.Len(indent));
  // A line held by tab stops is set from the left.
  ppr.append_attribute("algn") =
      stops.empty() || b.align == Layout::Align::Justify ? AlignOf(b.align) : "l";
  Add(Add(ppr, "a:lnSpc"), "a:spcPts").append_attribute("val") =
      std::clamp(Hundredths(at.Len(StepOf(p))), 0, 158400);
  Add(Add(ppr, "a:spcBef"), "a:spcPts").append_attribute("val") =
      std::clamp(Hundredths(at.Len(b.spaceBefore)), 0, 158400);
  ListMarker(ppr, p, list);
  if (stops.empty()) return;
  xml_node tabs = Add(ppr, "a:tabLst");
  for (float stop : stops) {
    xml_node tab = Add(tabs, "a:tab");
    tab.append_attribute("pos") = Emu(at.Len(stop));
    tab.append_attribute("algn") = "l";
  }
}

// Parts of a paragraph: a line that starts above the one before it, or
// beside it, begins a new part (the paragraph ran on in the next column).
std::vector<std::pair<std::size_t, std::size_t>> Parts(const Paragraph& p) {
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  std::size_t begin = 0;
  for (std::size_t i = 1; i < p.lines.size(); ++i) {
    const Model::Rect& a = p.lines[i - 1].box;
    const Model::Rect& b = p.lines[i].box;
    if (b.y0 < a.y0 - 1.f || b.x0 > a.x1) {
      parts.emplace_back(begin, i);
      begin = i;
    }
  }
  parts.emplace_back(begin, p.lines.size());
  return parts;
}

// Lines [first, last) as the text paragraphs of one box. A new one begins
// where the page left more room between two lines than the line step (the
// layout took two paragraphs for one), and, in text whose lines run to one
// right edge, after each line that stops short of it: those paragraphs are
// justified, so lines set in other fonts still fill the page's width.
std::vector<Block> Blocks(const Paragraph& p, std::size_t first, std::size_t last, float step) {
  const bool flowing = p.align == Layout::Align::Left || p.align == Layout::Align::Justify;
  if (p.preformatted || !flowing || last - first < 2) return {{first, last, p.align, 0}};
  const float size = std::max(1.f, p.MainSize());
  const float slack = std::max(1.f, 0.1f * size);
  float right = 0;
  for (std::size_t i = first; i < last; ++i) right = std::max(right, p.lines[i].box.x1);
  auto full = [&](std::size_t i) { return right - p.lines[i].box.x1 <= slack; };
  std::size_t fullLines = 0;
  for (std::size_t i = first; i + 1 < last; ++i) fullLines += full(i) ? 1 : 0;
  const bool justified = p.align == Layout::Align::Justify ||
                         (fullLines >= 2 && fullLines * 5 >= (last - first - 1) * 3);
  const Layout::Align align = justified ? Layout::Align::Justify : p.align;
  std::vector<Block> blocks{{first, first, align, 0}};
  for (std::size_t i = first + 1; i < last; ++i) {
    const float room = p.lines[i].baseline - p.lines[i - 1].baseline - step;
    const bool apart = room > std::max(1.5f, 0.25f * size);
    if (apart || (justified && !full(i - 1))) {
      blocks.back().last = i;
      blocks.push_back({i, i, align, apart ? room : 0});
    }
  }
  blocks.back().last = last;
  return blocks;
}

// Pieces of block b spaced to the source's widths where they are known. A
// justified block then fills its lines by that spacing and is set from the
// left: one program loses text of justified lines that carry spacing.
// Where widths are unknown, a justified block keeps no spacing at all.
Block Spaced(std::vector<Piece>& pieces, const Paragraph& p, Block b, FaceWidths* widths) {
  const bool justified = b.align == Layout::Align::Justify;
  if (widths != nullptr && FitLines(pieces, p, *widths, justified ? b.last - 1 : 0)) {
    if (justified) b.align = Layout::Align::Left;
  } else if (justified) {
    for (Piece& piece : pieces) piece.spacing = 0;
  }
  return b;
}

void EndParagraph(xml_node para, const Paragraph& p, const Placement& at, float opacity) {
  RunProperties(Add(para, "a:endParaRPr"), p.runs.empty() ? TextStyle{} : p.runs.back().style, at,
                opacity);
}

void BodyProperties(xml_node body, bool wrap) {
  xml_node pr = Add(body, "a:bodyPr");
  pr.append_attribute("wrap") = wrap ? "square" : "none";
  for (const char* inset : {"lIns", "tIns", "rIns", "bIns"}) pr.append_attribute(inset) = 0;
  pr.append_attribute("rtlCol") = 0;
  pr.append_attribute("anchor") = "t";
  Add(pr, "a:noAutofit");
  Add(body, "a:lstStyle");
}

}  // namespace

float BaselineDrop(float size, float step) { return std::max(kAscentShare * step, 0.75f * size); }

void AddTextBoxes(xml_node tree, const Paragraph& p, const Placement& at, int& nextId,
                  const TextLook& look) {
  if (p.runs.empty() || p.lines.empty()) return;
  const std::vector<float> spacing = Spacings(p, look.widths);
  const float step = StepOf(p);
  const float size = std::max(1.f, p.MainSize());
  for (const auto& [first, last] : Parts(p)) {
    Model::Rect box;
    for (std::size_t i = first; i < last; ++i) box.Include(p.lines[i].box);
    const std::vector<Block> blocks = Blocks(p, first, last, step);
    float room = 0;
    for (const Block& b : blocks) room += b.spaceBefore;
    const float top = p.lines[first].baseline - BaselineDrop(size, step);
    box.y1 = std::max(box.y1, top + step * static_cast<float>(last - first) + room);
    box.y0 = top;
    const int id = nextId++;
    xml_node sp = Add(tree, "p:sp");
    xml_node nv = NonVisual(sp, "p:nvSpPr", id, "TextBox " + std::to_string(id));
    Add(nv, "p:cNvSpPr").append_attribute("txBox") = 1;
    Add(nv, "p:nvPr");
    xml_node sppr = Add(sp, "p:spPr");
    Transform(sppr, box, at);
    xml_node geom = Add(sppr, "a:prstGeom");
    geom.append_attribute("prst") = "rect";
    Add(geom, "a:avLst");
    Add(sppr, "a:noFill");
    xml_node body = Add(sp, "p:txBody");
    BodyProperties(body, false);
    for (const Block& b : blocks) {
      xml_node para = Add(body, "a:p");
      const bool tabs = KeepsGaps(p, b.first, b.last);
      std::vector<Piece> pieces = PiecesOf(p, b.first, b.last, tabs, spacing);
      const Block set = Spaced(pieces, p, b, look.widths);
      ParagraphProperties(para, p, set, box.x0, b.first == 0,
                          tabs ? TabStops(p, b.first, b.last, box.x0) : std::vector<float>{}, at);
      AddPieces(para, pieces, at, look.opacity);
      EndParagraph(para, p, at, look.opacity);
    }
  }
}

float FirstBaseline(const std::vector<Paragraph>& paragraphs) {
  for (const Paragraph& p : paragraphs)
    if (!p.lines.empty()) return p.lines.front().baseline;
  return 0;
}

void AddParagraphs(xml_node body, const std::vector<Paragraph>& paragraphs, const Placement& at,
                   const TextLook& look) {
  BodyProperties(body, true);
  float left = 1e9f;
  for (const Paragraph& p : paragraphs)
    for (const SourceLine& l : p.lines) left = std::min(left, l.box.x0);
  const Paragraph* previous = nullptr;
  for (const Paragraph& p : paragraphs) {
    if (p.runs.empty() || p.lines.empty()) continue;
    float before = 0;
    if (previous != nullptr)
      before = p.lines.front().baseline - previous->lines.back().baseline - StepOf(p);
    xml_node para = Add(body, "a:p");
    const std::size_t lines = p.lines.size();
    const bool tabs = KeepsGaps(p, 0, lines);
    std::vector<Piece> pieces = PiecesOf(p, 0, lines, tabs, Spacings(p, look.widths));
    const Block set = Spaced(pieces, p, {0, lines, p.align, std::max(0.f, before)}, look.widths);
    ParagraphProperties(para, p, set, left, true,
                        tabs ? TabStops(p, 0, lines, left) : std::vector<float>{}, at);
    AddPieces(para, pieces, at, look.opacity);
    EndParagraph(para, p, at, look.opacity);
    previous = &p;
  }
  if (!body.child("a:p")) Add(body, "a:p");  // a text body needs a paragraph
}

}  // namespace PdfSdk::Slides
