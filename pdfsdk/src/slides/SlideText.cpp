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

void RunProperties(xml_node rpr, const TextStyle& s, const Placement& at) {
  rpr.append_attribute("lang") = "en-US";
  rpr.append_attribute("sz") = std::clamp(Hundredths(at.Len(s.size)), 100, 400000);
  rpr.append_attribute("b") = s.bold ? 1 : 0;
  rpr.append_attribute("i") = s.italic ? 1 : 0;
  if (s.underline) rpr.append_attribute("u") = "sng";
  if (s.strike) rpr.append_attribute("strike") = "sngStrike";
  if (s.valign == Layout::VerticalAlign::Super) rpr.append_attribute("baseline") = 30000;
  if (s.valign == Layout::VerticalAlign::Sub) rpr.append_attribute("baseline") = -25000;
  rpr.append_attribute("dirty") = 0;
  SolidFill(rpr, s.color);
  const std::string family = Word::FontFamilyName(s.family);
  if (!family.empty())
    for (const char* script : {"a:latin", "a:ea", "a:cs"})
      Add(rpr, script).append_attribute("typeface") = family.c_str();
}

void AddRun(xml_node para, const TextStyle& s, const std::string& raw, const Placement& at) {
  const std::string text = Word::CleanText(raw);
  if (text.empty()) return;
  xml_node r = Add(para, "a:r");
  RunProperties(Add(r, "a:rPr"), s, at);
  Add(r, "a:t").text().set(text.c_str());
}

void AddBreak(xml_node para, const TextStyle& s, const Placement& at) {
  RunProperties(Add(Add(para, "a:br"), "a:rPr"), s, at);
}

// The end of what a line holds, before the break: the blank the join put
// there goes, a split word's hyphen comes back.
std::string LineEnd(std::string piece, const std::string& ending) {
  if (!piece.empty() && piece.back() == ' ') piece.pop_back();
  if (ending == "\xC2\xAD") return piece + "-";  // a soft hyphen shows at a line end
  return piece + ending;
}

// Runs of p from line `first` up to line `last` (exclusive), with a break
// where each line in between begins.
void AddLines(xml_node para, const Paragraph& p, std::size_t first, std::size_t last,
              const Placement& at) {
  const std::size_t runs = p.runs.size();
  auto startOf = [&](std::size_t line) {
    if (line >= p.lines.size()) return std::pair<std::size_t, std::size_t>(runs, 0);
    return std::pair<std::size_t, std::size_t>(p.lines[line].run, p.lines[line].offset);
  };
  std::size_t line = first + 1;  // the next break to place
  auto [run, offset] = startOf(first);
  const auto stop = startOf(last);
  for (; run < runs && std::make_pair(run, offset) < stop; ++run, offset = 0) {
    const std::string& text = p.runs[run].text;
    const TextStyle& style = p.runs[run].style;
    std::size_t end = run == stop.first ? std::min(stop.second, text.size()) : text.size();
    while (line < last && p.lines[line].run == run && p.lines[line].offset <= end) {
      const SourceLine& next = p.lines[line];
      const std::size_t cut = std::max(offset, std::min(next.offset, text.size()));
      AddRun(para, style, LineEnd(text.substr(offset, cut - offset), next.ending), at);
      AddBreak(para, style, at);
      offset = cut;
      ++line;
    }
    AddRun(para, style, text.substr(offset, end - offset), at);
  }
  // Breaks at run ends that no run followed (lines emptied by the join).
  for (; line < last; ++line)
    AddBreak(para, p.runs.empty() ? TextStyle{} : p.runs.back().style, at);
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

// The paragraph's properties: alignment, indents from left (the box's left
// edge), line step, list marker.
void ParagraphProperties(xml_node para, const Paragraph& p, float left, bool withMarker,
                         float spaceBefore, const Placement& at) {
  xml_node ppr = Add(para, "a:pPr");
  const bool list = withMarker && p.list.kind != Layout::ListKind::None;
  float marL = 0, indent = 0;
  if (!p.lines.empty()) {
    const float firstX = p.lines.front().box.x0;
    if (list) {
      // The text stands indentLeft into the region, the marker at markerX.
      const float textX = firstX + (p.indentLeft - p.list.markerX);
      marL = textX - left;
      indent = firstX - textX;
    } else if (p.align == Layout::Align::Left || p.align == Layout::Align::Justify) {
      float rest = firstX;
      for (std::size_t i = 1; i < p.lines.size(); ++i) rest = std::min(rest, p.lines[i].box.x0);
      marL = rest - left;
      indent = firstX - rest;
    }
  }
  if (marL > 0.5f) ppr.append_attribute("marL") = Emu(at.Len(marL));
  if (std::fabs(indent) > 0.5f) ppr.append_attribute("indent") = Emu(at.Len(indent));
  ppr.append_attribute("algn") = AlignOf(p.align);
  Add(Add(ppr, "a:lnSpc"), "a:spcPts").append_attribute("val") =
      std::clamp(Hundredths(at.Len(StepOf(p))), 0, 158400);
  Add(Add(ppr, "a:spcBef"), "a:spcPts").append_attribute("val") =
      std::clamp(Hundredths(at.Len(spaceBefore)), 0, 158400);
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

void EndParagraph(xml_node para, const Paragraph& p, const Placement& at) {
  RunProperties(Add(para, "a:endParaRPr"), p.runs.empty() ? TextStyle{} : p.runs.back().style, at);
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

void AddTextBoxes(xml_node tree, const Paragraph& p, const Placement& at, int& nextId) {
  if (p.runs.empty() || p.lines.empty()) return;
  const float step = StepOf(p);
  const float size = std::max(1.f, p.MainSize());
  for (const auto& [first, last] : Parts(p)) {
    Model::Rect box;
    for (std::size_t i = first; i < last; ++i) box.Include(p.lines[i].box);
    const float top = p.lines[first].baseline - BaselineDrop(size, step);
    box.y1 = std::max(box.y1, top + step * static_cast<float>(last - first));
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
    xml_node para = Add(body, "a:p");
    ParagraphProperties(para, p, box.x0, first == 0, 0, at);
    AddLines(para, p, first, last, at);
    EndParagraph(para, p, at);
  }
}

float FirstBaseline(const std::vector<Paragraph>& paragraphs) {
  for (const Paragraph& p : paragraphs)
    if (!p.lines.empty()) return p.lines.front().baseline;
  return 0;
}

void AddParagraphs(xml_node body, const std::vector<Paragraph>& paragraphs, const Placement& at) {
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
    ParagraphProperties(para, p, left, true, std::max(0.f, before), at);
    AddLines(para, p, 0, p.lines.size(), at);
    EndParagraph(para, p, at);
    previous = &p;
  }
  if (!body.child("a:p")) Add(body, "a:p");  // a text body needs a paragraph
}

}  // namespace PdfSdk::Slides
