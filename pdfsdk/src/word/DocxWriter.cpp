// DOCX: WordprocessingML written part by part. Each page's blocks are built as
// a small pugixml tree and serialised at once into the body text, so only the
// document being built stays in memory; images wait in a temporary folder.
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>

#include "layout/Running.h"
#include "pdfsdk/Status.h"
#include "word/DocumentWriter.h"
#include "word/FontTable.h"
#include "word/LinkTargets.h"
#include "word/PackageParts.h"
#include "word/SourceLines.h"
#include "word/WriterCommon.h"
#include "word/ZipPackage.h"

namespace PdfSdk::Word {
namespace {

using namespace Layout;
using pugi::xml_node;

constexpr const char* kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kNsWp =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char* kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kNsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr const char* kRelBase = kRelationshipTypes;
constexpr float kCellPadding = 2.85f;  // left and right cell margin, points

int Tw(float pt) { return static_cast<int>(std::lround(pt * 20)); }
long long Emu(float pt) { return std::llround(pt * 12700); }

xml_node Add(xml_node parent, const char* name) { return parent.append_child(name); }

template <typename V>
xml_node Val(xml_node parent, const char* name, V value) {
  xml_node n = parent.append_child(name);
  n.append_attribute("w:val") = value;
  return n;
}

std::string Hex(std::uint32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06X", rgb & 0xFFFFFF);
  return buf;
}

void Declare(xml_node root) {
  root.append_attribute("xmlns:w") = kNsW;
  root.append_attribute("xmlns:r") = kNsR;
  root.append_attribute("xmlns:wp") = kNsWp;
  root.append_attribute("xmlns:a") = kNsA;
  root.append_attribute("xmlns:pic") = kNsPic;
}

const char* JcOf(Align a) {
  switch (a) {
    case Align::Center:
      return "center";
    case Align::Right:
      return "right";
    case Align::Justify:
      return "both";
    default:
      return "left";
  }
}

// Where a paragraph is written and how.
struct ParaContext {
  bool pageBreakBefore = false;
  std::optional<Rect> frame;  // exact mode: the paragraph's place on the page
  // Set when the paragraph goes on in the frame the one before began (the
  // parts of one shaded box): that frame's top and borders.
  std::optional<SharedFrame> shared;
  bool running = false;  // in a header or footer
  bool inCell = false;
  PageShift shift;  // where the page's text block stands against the section's margins
};

// The running header (or footer) parts of a section for its odd and even
// pages: index into the parts, -1 while no page of that side has set it.
// Books alternate them; other documents have one part on both sides.
struct Sides {
  int odd = -1, even = -1;
  int& Of(bool evenPage) { return evenPage ? even : odd; }
  // The part a page of that side shows.
  int Shown(bool evenPage) const {
    const int own = evenPage ? even : odd;
    return own >= 0 ? own : evenPage ? odd : even;
  }
  // Whether a page of that side showing part fits: its side is unset or the same.
  bool Fits(bool evenPage, int part) const {
    const int own = evenPage ? even : odd;
    return own < 0 || own == part;
  }
};

struct Section {
  float width = 612, height = 792;
  Margins margins;
  Sides header, footer;
  bool continuous = false;  // starts on the page of the section before
  PageNumbering numbering;
};

// Heading styles are written as markers and named once the document's
// heading sizes are all known.
constexpr const char* kHeadingOpen = "<w:pStyle w:val=\"TexavoHeadingClass";
constexpr const char* kHeadingClose = "\"/>";

// A running header or footer as one part of the package.
struct Running {
  std::vector<Paragraph> paragraphs;
  std::string key;
  PageShift shift;  // of the page it was taken from
};

class DocxWriter final : public DocumentWriter {
 public:
  explicit DocxWriter(const WriterOptions& options) : options_(options) {}

  void AddPage(const PageLayout& layout, const Model::Page& page) override;
  int Finish(const std::string& path) override;

 private:
  void WriteBlocks(xml_node parent, const PageLayout& layout, const Model::Page& page,
                   bool breakBefore);
  xml_node WriteParagraph(xml_node parent, const Paragraph& p, const ParaContext& ctx);
  void PlaceBookmarks(std::string& document, size_t bodyAt) const;
  void WriteRuns(xml_node para, const std::vector<Run>& runs);
  // spacing: added after each character, twentieths of a point.
  void WriteRun(xml_node para, const TextStyle& style, const std::string& text, int spacing = 0);
  static void WriteBorders(xml_node ppr, const ParagraphBorders& borders);
  void WriteTable(xml_node parent, const Table& t, bool breakBefore);
  void WriteFigure(xml_node parent, const Figure& f, const Model::Page& page, bool breakBefore);
  // A picture floating beside the text of para (flowing mode), anchored to it.
  void FloatBeside(xml_node para, const Paragraph& p, const Figure& f, const Model::Page& page);
  // Where a picture goes: in the line, on the page, or beside its paragraph
  // (x on the page, y from the paragraph's top).
  struct Placement {
    enum Kind : std::uint8_t { Inline, Page, Paragraph } kind = Inline;
    float x = 0, y = 0;
    bool behind = false;  // text stands on it
  };
  void WriteDrawing(xml_node run, const std::string& rid, float w, float h, const Placement& at);
  // The image stored for the package; its relationship id, empty on failure.
  std::string StoreImage(const Model::Image& image);
  void WriteSectPr(xml_node parent, const Section& s, bool last);
  // A paragraph one point high; returns its properties node.
  xml_node EmptyParagraph(xml_node parent, bool pageBreakBefore);
  std::string HeaderFooterPart(const char* root, const Running* part);
  static int RunningPart(std::vector<Running>& parts, const std::vector<Paragraph>& paragraphs,
                         const PageShift& shift, int current);
  std::string Styles() const;
  std::string Numbering() const;
  std::string Fonts() const;

  WriterOptions options_;
  std::string body_;
  ZipPackage package_;
  TempFolder temp_;
  int storeError_ = 0;
  struct ImageRel {
    std::string id, target, stored;
  };
  std::vector<ImageRel> images_;
  ListTracker lists_;
  int drawingId_ = 1;
  bool started_ = false;
  Section section_;
  Margins pageMargins_;  // of the section of the page being written
  PageShift shift_;      // of the page being written
  std::vector<Running> headers_, footers_;
  HeadingRanks headings_;
  FontTable fonts_;
  // Contents links, and the page's paragraphs with their bottoms until the
  // page is written and their places in the body are known.
  LinkTargets links_;
  std::vector<std::pair<xml_node, float>> written_;
  int pageNumber_ = 0;
  int lastNumber_ = 0;        // the written number of the last page
  bool sidesDiffer_ = false;  // some section has other parts on even pages
  float bodySize_ = 0;
};

// A header or footer as one paragraph per line, and where it stands against
// its section's margins: at its own left edge, and on the right only as far
// out as its stops reach, so pages whose body text starts or ends at other
// places still share one part.
std::pair<std::vector<Paragraph>, PageShift> RunningText(const std::vector<Paragraph>& pieces,
                                                         const Rect& area, const PageShift& page,
                                                         float room) {
  const Rect own = RunningArea(pieces, area);
  std::pair<std::vector<Paragraph>, PageShift> text{JoinRunningPieces(pieces, own), {}};
  const float left = page.left + own.x0 - area.x0;
  float reach = 0;
  for (const Paragraph& p : text.first)
    for (const TabStop& stop : p.tabs) reach = std::max(reach, stop.position);
  text.second = {left, std::min(0.f, room - left - reach)};
  return text;
}

int DocxWriter::RunningPart(std::vector<Running>& parts, const std::vector<Paragraph>& paragraphs,
                            const PageShift& shift, int current) {
  if (paragraphs.empty()) return current;  // a page without one keeps the section's
  const std::string key = RunningKey(paragraphs);
  // The same text set at another place (the other side of a book) is a part of its own.
  if (current >= 0 && parts[current].key == key && parts[current].shift.Near(shift)) return current;
  parts.push_back({paragraphs, key, shift});
  return static_cast<int>(parts.size()) - 1;
}

void DocxWriter::AddPage(const PageLayout& layout, const Model::Page& page) {
  pugi::xml_document frag;
  xml_node root = frag.append_child("body");
  fonts_.Add(page);
  const Margins margins = MarginsOf(layout, options_.exact);
  bool breakBefore = started_ && !layout.continuesPrevious;
  pageNumber_ = layout.number;
  const Rect area = TextArea(layout, margins);
  // The side the page falls on: its printed number is the number the written
  // page gets, as sections restart their numbering to match.
  const int number = layout.printedNumber > 0 ? layout.printedNumber : lastNumber_ + 1;
  const bool even = number % 2 == 0;
  lastNumber_ = number;
  // Pages of one size share the left and right margins, also across
  // sections; a new size starts afresh.
  const bool sameSize = started_ && std::fabs(layout.width - section_.width) <= 1 &&
                        std::fabs(layout.height - section_.height) <= 1;
  const Margins& held = sameSize ? section_.margins : margins;
  shift_ = ShiftOf(held, margins);
  const float room = layout.width - held.left - held.right;
  const auto [headerText, headerShift] = RunningText(layout.header, area, shift_, room);
  const auto [footerText, footerShift] = RunningText(layout.footer, area, shift_, room);
  const int header = RunningPart(headers_, headerText, headerShift, section_.header.Shown(even));
  const int footer = RunningPart(footers_, footerText, footerShift, section_.footer.Shown(even));
  if (!started_) {
    section_ = {layout.width, layout.height, margins, {}, {}, false, {}};
    section_.numbering.Follows(layout);
  } else if (!sameSize || !section_.header.Fits(even, header) ||
             !section_.footer.Fits(even, footer) || !section_.numbering.Follows(layout)) {
    // A new page size, running header or page numbering needs a section of
    // its own; its break starts the page.
    WriteSectPr(EmptyParagraph(root, false), section_, false);
    const Margins next = sameSize ? NextSection(section_.margins, margins) : margins;
    section_ = {layout.width, layout.height, next, {}, {}, layout.continuesPrevious, {}};
    section_.numbering.Follows(layout);
    breakBefore = false;
  } else {
    Widen(section_.margins, margins);
  }
  section_.header.Of(even) = header;
  section_.footer.Of(even) = footer;
  ++section_.numbering.pages;
  pageMargins_ = section_.margins;
  if (bodySize_ == 0) {
    for (const Block& b : layout.blocks)
      if (b.kind == BlockKind::Paragraph && b.paragraph.headingLevel == 0) {
        bodySize_ = b.paragraph.MainSize();
        break;
      }
  }
  WriteBlocks(root, layout, page, breakBefore);
  started_ = true;
  size_t next = 0;
  for (xml_node n : root.children()) {
    // Where the page's paragraphs start in the body, for bookmarks.
    if (next < written_.size() && written_[next].first == n)
      links_.Paragraph(body_.size(), layout.number, written_[next++].second);
    AppendMarkup(body_, n);
  }
  written_.clear();
}

void DocxWriter::WriteBlocks(xml_node parent, const PageLayout& layout, const Model::Page& page,
                             bool breakBefore) {
  if (options_.exact) {
    EmptyParagraph(parent, breakBefore);
    for (const Block& b : layout.blocks) {
      if (b.kind == BlockKind::Paragraph) {
        ParaContext ctx;
        ctx.frame = b.box;
        const std::vector<Paragraph> parts = EvenStretches(b.paragraph);
        // The parts of a shaded box go on in one frame.
        if (parts.size() > 1 && b.paragraph.shading != kNoFill)
          ctx.shared = SharedFrameOf(b.paragraph, b.box);
        written_.emplace_back(WriteParagraph(parent, parts.front(), ctx), b.box.y1);
        for (size_t k = 1; k < parts.size(); ++k) WriteParagraph(parent, parts[k], ctx);
      } else if (b.kind == BlockKind::Table) {
        WriteTable(parent, b.table, false);
      } else {
        WriteFigure(parent, b.figure, page, false);
      }
    }
    // Frames and positioned tables anchor to the paragraph after them in
    // some readers: one on the same page keeps them there.
    EmptyParagraph(parent, false);
    return;
  }
  BlockKind previous = BlockKind::Paragraph;
  bool first = true;
  const std::vector<int> floats = FloatsBeside(layout);
  for (size_t i = 0; i < layout.blocks.size(); ++i) {
    const Block& b = layout.blocks[i];
    if (floats[i] >= 0) continue;  // written with the paragraph it stands beside
    const bool brk = breakBefore && first;
    if (b.kind == BlockKind::Paragraph) {
      ParaContext ctx;
      ctx.pageBreakBefore = brk;
      ctx.shift = shift_;
      const xml_node para = WriteParagraph(parent, b.paragraph, ctx);
      written_.emplace_back(para, b.box.y1);
      for (size_t k = 0; k < floats.size(); ++k)
        if (floats[k] == static_cast<int>(i))
          FloatBeside(para, b.paragraph, layout.blocks[k].figure, page);
    } else if (b.kind == BlockKind::Table) {
      // Two tables in a row would melt into one.
      if (!first && previous == BlockKind::Table) EmptyParagraph(parent, false);
      WriteTable(parent, b.table, brk);
    } else {
      WriteFigure(parent, b.figure, page, brk);
    }
    previous = b.kind;
    first = false;
  }
  if (layout.blocks.empty() && breakBefore) EmptyParagraph(parent, true);
}

xml_node DocxWriter::EmptyParagraph(xml_node parent, bool pageBreakBefore) {
  xml_node p = Add(parent, "w:p");
  xml_node ppr = Add(p, "w:pPr");
  if (pageBreakBefore) Add(ppr, "w:pageBreakBefore");
  xml_node sp = Add(ppr, "w:spacing");
  sp.append_attribute("w:before") = 0;
  sp.append_attribute("w:after") = 0;
  sp.append_attribute("w:line") = 20;
  sp.append_attribute("w:lineRule") = "exact";
  Val(Add(ppr, "w:rPr"), "w:sz", 2);
  return ppr;
}

xml_node DocxWriter::WriteParagraph(xml_node parent, const Paragraph& p, const ParaContext& ctx) {
  xml_node para = Add(parent, "w:p");
  xml_node ppr = Add(para, "w:pPr");
  if (p.headingLevel > 0 && ctx.running)
    Val(ppr, "w:pStyle", ("Heading" + std::to_string(p.headingLevel)).c_str());
  else if (p.headingLevel > 0)
    Val(ppr, "w:pStyle",
        ("TexavoHeadingClass" +
         std::to_string(headings_.Register(p.headingSize, p.headingBold, pageNumber_)))
            .c_str());
  else if (p.list.kind != ListKind::None)
    Val(ppr, "w:pStyle", "ListParagraph");
  else if (p.preformatted)
    Val(ppr, "w:pStyle", "Code");
  if (ctx.pageBreakBefore) Add(ppr, "w:pageBreakBefore");
  if (ctx.frame) {
    xml_node fr = Add(ppr, "w:framePr");
    fr.append_attribute("w:w") = Tw(ctx.frame->Width() + 4);
    fr.append_attribute("w:hSpace") = 0;
    fr.append_attribute("w:wrap") = "around";
    fr.append_attribute("w:hAnchor") = "page";
    fr.append_attribute("w:vAnchor") = "page";
    fr.append_attribute("w:x") = Tw(ctx.frame->x0);
    fr.append_attribute("w:y") =
        Tw(ctx.shared ? ctx.shared->top : FrameTop(p, *ctx.frame, DrawnBorders(p, &*ctx.frame)));
  }
  if (p.list.kind != ListKind::None && !ctx.frame) {
    const int instance = lists_.Place(p.list);
    xml_node num = Add(ppr, "w:numPr");
    Val(num, "w:ilvl", std::min(8, p.list.level));
    Val(num, "w:numId", instance + 1);
  }
  const float cellShift = ctx.inCell ? kCellPadding : 0;
  const ParagraphBorders drawn =
      ctx.shared ? ctx.shared->drawn : DrawnBorders(p, ctx.frame ? &*ctx.frame : nullptr);
  WriteBorders(ppr, drawn);
  if (p.shading != kNoFill) {
    xml_node shd = Add(ppr, "w:shd");
    shd.append_attribute("w:val") = "clear";
    shd.append_attribute("w:color") = "auto";
    shd.append_attribute("w:fill") = Hex(p.shading).c_str();
  }
  if (!p.tabs.empty()) {
    // Stops are measured from the region's edge; a frame starts at the text.
    const float shift = ctx.frame ? p.indentLeft + std::min(0.f, p.firstLine) : cellShift;
    // Stops stay inside the page's text block: one past the section's right
    // margin would take a contents entry's number off the page.
    const float room = ctx.frame || ctx.inCell
                           ? std::numeric_limits<float>::max()
                           : std::max(0.f, section_.width - pageMargins_.left - pageMargins_.right -
                                               ctx.shift.left - ctx.shift.right);
    xml_node tabs = Add(ppr, "w:tabs");
    for (const TabStop& stop : p.tabs) {
      xml_node tab = Add(tabs, "w:tab");
      tab.append_attribute("w:val") = stop.align == TabAlign::Right    ? "right"
                                      : stop.align == TabAlign::Center ? "center"
                                                                       : "left";
      static const char* const kLeaders[] = {"none", "dot", "hyphen", "underscore", "middleDot"};
      if (stop.leader != TabLeader::None)
        tab.append_attribute("w:leader") = kLeaders[static_cast<int>(stop.leader)];
      tab.append_attribute("w:pos") =
          Tw(std::clamp(stop.position - shift, 0.f, room) + ctx.shift.left);
    }
  }
  xml_node sp = Add(ppr, "w:spacing");
  sp.append_attribute("w:before") = ctx.frame ? 0 : Tw(p.spaceBefore);
  sp.append_attribute("w:after") = 0;
  // Exact mode sets running text in exact lines too: its section's margins
  // place its baselines.
  const bool exactLines = ctx.frame || (ctx.running && options_.exact);
  const float step = exactLines ? FrameLineHeight(p) : p.lineStep;
  if (step > 0) {
    sp.append_attribute("w:line") = Tw(step);
    // An empty paragraph (a rule's) is as high as its step, whatever its mark.
    sp.append_attribute("w:lineRule") = exactLines || p.runs.empty() ? "exact" : "atLeast";
  }
  const auto [frameLeft, frameRight] =
      ctx.frame ? FrameIndents(p, *ctx.frame, drawn) : std::pair<float, float>{};
  const float inset = ctx.frame ? frameLeft : std::max(0.f, p.indentLeft - cellShift);
  const float left = inset + ctx.shift.left;
  const float right =
      (ctx.frame ? frameRight : std::max(0.f, p.indentRight - cellShift)) + ctx.shift.right;
  const float first = FirstLineIndent(p, ctx.frame.has_value());
  if (left != 0 || right != 0 || first != 0) {
    xml_node ind = Add(ppr, "w:ind");
    if (left != 0) ind.append_attribute("w:left") = Tw(left);
    if (right != 0) ind.append_attribute("w:right") = Tw(right);
    if (first > 0) ind.append_attribute("w:firstLine") = Tw(first);
    // The first line never starts left of the text block.
    if (first < 0) ind.append_attribute("w:hanging") = Tw(std::min(-first, inset));
  }
  // A frame keeps the page's lines; once their widths are the source's,
  // stretching them again would only move their words.
  const SourceLineText lines = ctx.frame ? BySourceLines(p) : SourceLineText{};
  Val(ppr, "w:jc", JcOf(lines.measured && p.align == Align::Justify ? Align::Left : p.align));
  if (p.list.kind != ListKind::None && ctx.frame) {
    // Frames keep the marker as text: numbering would renumber across frames.
    TextStyle style = p.runs.empty() ? TextStyle{} : p.runs.front().style;
    // A tab takes the text to the hanging indent, where the source has it.
    WriteRun(para, style, PortableMarker(p.list) + (first < 0 ? "\t" : " "));
  }
  if (p.runs.empty()) Val(Add(ppr, "w:rPr"), "w:sz", 2);
  xml_node holder = para;
  if (p.linkPage > 0) {
    holder = Add(para, "w:hyperlink");
    holder.append_attribute("w:anchor") = links_.Name(p.linkPage, p.linkY).c_str();
    holder.append_attribute("w:history") = 1;
  }
  if (lines.pieces.empty()) WriteRuns(holder, p.runs);
  for (const LinePiece& piece : lines.pieces)
    WriteRun(holder, p.runs[piece.run].style, piece.text, piece.spacing);
  return para;
}

// A link to a page that was not converted leads nowhere and is unwrapped.
void DocxWriter::PlaceBookmarks(std::string& document, size_t bodyAt) const {
  std::vector<TextEdit> edits;
  std::set<std::string> nowhere;
  int id = 0;
  for (const LinkTargets::Placed& t : links_.Resolve()) {
    const size_t props = t.offset == std::string::npos
                             ? std::string::npos
                             : document.find("</w:pPr>", bodyAt + t.offset);
    if (props == std::string::npos) {
      nowhere.insert(t.name);
      continue;
    }
    const std::string n = std::to_string(id++);
    edits.push_back({props + 8, 0,
                     "<w:bookmarkStart w:id=\"" + n + "\" w:name=\"" + t.name +
                         "\"/><w:bookmarkEnd w:id=\"" + n + "\"/>"});
  }
  Unwrap(document, bodyAt, "<w:hyperlink w:anchor=\"", "</w:hyperlink>", nowhere, edits);
  ApplyEdits(document, std::move(edits));
}

void DocxWriter::WriteBorders(xml_node ppr, const ParagraphBorders& borders) {
  if (!borders.Any()) return;
  xml_node bdr = Add(ppr, "w:pBdr");
  const std::pair<const char*, const BorderLine*> sides[] = {{"w:top", &borders.top},
                                                             {"w:left", &borders.left},
                                                             {"w:bottom", &borders.bottom},
                                                             {"w:right", &borders.right}};
  for (const auto& [name, line] : sides) {
    if (!line->Present()) continue;
    xml_node b = Add(bdr, name);
    b.append_attribute("w:val") = "single";
    // Eighths of a point, within what the format allows.
    b.append_attribute("w:sz") = std::clamp(static_cast<int>(std::lround(line->width * 8)), 2, 96);
    b.append_attribute("w:space") = static_cast<int>(std::lround(line->space));
    b.append_attribute("w:color") = Hex(line->color).c_str();
  }
}

void DocxWriter::WriteRuns(xml_node para, const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.field == RunField::None) {
      WriteRun(para, run.style, run.text, FixedPitchSpacing(run));
      continue;
    }
    // The text is what the source showed; readers compute their own.
    xml_node field = Add(para, "w:fldSimple");
    field.append_attribute("w:instr") = run.field == RunField::Page ? " PAGE " : " NUMPAGES ";
    WriteRun(field, run.style, run.text);
  }
}

void DocxWriter::WriteRun(xml_node para, const TextStyle& s, const std::string& rawText,
                          int spacing) {
  const std::string text = CleanText(rawText);
  if (text.empty()) return;
  xml_node r = Add(para, "w:r");
  xml_node rpr = Add(r, "w:rPr");
  const CjkScript script = ScriptOf(text);
  if (!s.family.empty() || script != CjkScript::None) {
    xml_node f = Add(rpr, "w:rFonts");
    if (!s.family.empty())
      for (const char* a : {"w:ascii", "w:hAnsi", "w:cs"}) f.append_attribute(a) = s.family.c_str();
    f.append_attribute("w:eastAsia") = fonts_.EastAsian(s.family, s.monospace, script).c_str();
    // Punctuation shared with Latin text takes the East Asian face too.
    if (script != CjkScript::None) f.append_attribute("w:hint") = "eastAsia";
  }
  if (s.bold) Add(rpr, "w:b");
  if (s.italic) Add(rpr, "w:i");
  if (s.strike) Add(rpr, "w:strike");
  if (s.color != 0) Val(rpr, "w:color", Hex(s.color).c_str());
  if (spacing != 0) Val(rpr, "w:spacing", spacing);
  const int half = std::max(2, static_cast<int>(std::lround(s.size * 2)));
  Val(rpr, "w:sz", half);
  Val(rpr, "w:szCs", half);
  if (s.underline) Val(rpr, "w:u", "single");
  if (s.valign == VerticalAlign::Super) Val(rpr, "w:vertAlign", "superscript");
  if (s.valign == VerticalAlign::Sub) Val(rpr, "w:vertAlign", "subscript");
  size_t start = 0;
  while (start <= text.size()) {
    const size_t stop = text.find_first_of("\t\n", start);
    const std::string piece =
        text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    if (!piece.empty()) {
      xml_node t = Add(r, "w:t");
      t.append_attribute("xml:space") = "preserve";
      t.text().set(piece.c_str());
    }
    if (stop == std::string::npos) break;
    Add(r, text[stop] == '\t' ? "w:tab" : "w:br");
    start = stop + 1;
  }
}

void DocxWriter::WriteTable(xml_node parent, const Table& t, bool breakBefore) {
  if (breakBefore) EmptyParagraph(parent, true);
  const int rows = t.Rows(), cols = t.Columns();
  if (rows < 1 || cols < 1) return;
  xml_node tbl = Add(parent, "w:tbl");
  xml_node pr = Add(tbl, "w:tblPr");
  if (options_.exact) {
    xml_node pos = Add(pr, "w:tblpPr");
    pos.append_attribute("w:vertAnchor") = "page";
    pos.append_attribute("w:horzAnchor") = "page";
    pos.append_attribute("w:tblpX") = Tw(t.xs.front());
    pos.append_attribute("w:tblpY") = Tw(t.ys.front());
  }
  xml_node tw = Add(pr, "w:tblW");
  tw.append_attribute("w:w") = Tw(t.xs.back() - t.xs.front());
  tw.append_attribute("w:type") = "dxa";
  if (!options_.exact) {
    xml_node ind = Add(pr, "w:tblInd");
    // A table of a page whose text starts left of the section's margin goes into it.
    ind.append_attribute("w:w") =
        Tw(std::max(-pageMargins_.left, t.xs.front() - pageMargins_.left));
    ind.append_attribute("w:type") = "dxa";
  }
  xml_node borders = Add(pr, "w:tblBorders");
  for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
    xml_node b = Add(borders, side);
    if (t.ruled) {
      b.append_attribute("w:val") = "single";
      b.append_attribute("w:sz") = 4;
      b.append_attribute("w:space") = 0;
      b.append_attribute("w:color") = "auto";
    } else {
      b.append_attribute("w:val") = "nil";
    }
  }
  Add(pr, "w:tblLayout").append_attribute("w:type") = "fixed";
  xml_node mar = Add(pr, "w:tblCellMar");
  for (const char* side : {"w:left", "w:right"}) {
    xml_node m = Add(mar, side);
    m.append_attribute("w:w") = Tw(kCellPadding);
    m.append_attribute("w:type") = "dxa";
  }
  xml_node grid = Add(tbl, "w:tblGrid");
  for (int c = 0; c < cols; ++c)
    Add(grid, "w:gridCol").append_attribute("w:w") = Tw(t.xs[c + 1] - t.xs[c]);

  // Which cell covers each grid position.
  std::vector<int> owner(rows * cols, -1);
  for (size_t i = 0; i < t.cells.size(); ++i) {
    const Cell& cell = t.cells[i];
    for (int r = cell.row; r < std::min(rows, cell.row + cell.rowSpan); ++r)
      for (int c = cell.col; c < std::min(cols, cell.col + cell.colSpan); ++c)
        owner[r * cols + c] = static_cast<int>(i);
  }
  for (int r = 0; r < rows; ++r) {
    xml_node tr = Add(tbl, "w:tr");
    const bool heading = r == 0 && t.repeatsHeading;
    if (t.ruled || heading) {
      xml_node trpr = Add(tr, "w:trPr");
      if (t.ruled) {
        xml_node h = Add(trpr, "w:trHeight");
        h.append_attribute("w:val") = Tw(t.ys[r + 1] - t.ys[r]);
        h.append_attribute("w:hRule") = "atLeast";
      }
      if (heading) Add(trpr, "w:tblHeader");  // repeated on every page, as in the source
    }
    for (int c = 0; c < cols;) {
      const int index = owner[r * cols + c];
      const Cell* cell = index >= 0 ? &t.cells[index] : nullptr;
      const int span = cell ? std::min(cell->colSpan, cols - c) : 1;
      const bool anchor = cell && cell->row == r;
      xml_node tc = Add(tr, "w:tc");
      xml_node tcpr = Add(tc, "w:tcPr");
      xml_node w = Add(tcpr, "w:tcW");
      w.append_attribute("w:w") = Tw(t.xs[c + span] - t.xs[c]);
      w.append_attribute("w:type") = "dxa";
      if (span > 1) Val(tcpr, "w:gridSpan", span);
      if (cell && cell->rowSpan > 1) {
        if (anchor)
          Val(tcpr, "w:vMerge", "restart");
        else
          Add(tcpr, "w:vMerge");
      }
      // A table ruled only in places (rules above and below its heading, one
      // at its end) keeps those rules on the cells they border.
      if (cell && !t.ruled && cell->borders != 0) {
        const bool lastRow = r == cell->row + cell->rowSpan - 1;
        const int bits = cell->borders & ((anchor ? 1 : 0) | (lastRow ? 2 : 0) | 4 | 8);
        if (bits != 0) {
          xml_node edges = Add(tcpr, "w:tcBorders");
          const std::pair<const char*, int> sides[] = {
              {"w:top", 1}, {"w:left", 4}, {"w:bottom", 2}, {"w:right", 8}};
          for (const auto& [side, bit] : sides) {
            if ((bits & bit) == 0) continue;
            xml_node b = Add(edges, side);
            b.append_attribute("w:val") = "single";
            b.append_attribute("w:sz") = 4;
            b.append_attribute("w:space") = 0;
            b.append_attribute("w:color") = "auto";
          }
        }
      }
      if (cell && cell->fill != 0xFFFFFFFF) {
        xml_node shd = Add(tcpr, "w:shd");
        shd.append_attribute("w:val") = "clear";
        shd.append_attribute("w:color") = "auto";
        shd.append_attribute("w:fill") = Hex(cell->fill).c_str();
      }
      bool wrote = false;
      if (anchor) {
        ParaContext ctx;
        ctx.inCell = true;
        for (const Paragraph& p : cell->paragraphs) {
          WriteParagraph(tc, p, ctx);
          wrote = true;
        }
      }
      if (!wrote) Add(tc, "w:p");  // every cell needs a paragraph
      c += span;
    }
  }
}

std::string DocxWriter::StoreImage(const Model::Image& image) {
  const int number = static_cast<int>(images_.size()) + 1;
  const std::string ext = image.format == "jpeg" ? "jpeg" : "png";
  const std::string name = "image" + std::to_string(number) + "." + ext;
  const std::string stored = temp_.Store(name, image.data);
  if (stored.empty()) {
    storeError_ = errno != 0 ? errno : EIO;
    return {};
  }
  images_.push_back({"rIdImg" + std::to_string(number), "media/" + name, stored});
  return images_.back().id;
}

void DocxWriter::WriteFigure(xml_node parent, const Figure& f, const Model::Page& page,
                             bool breakBefore) {
  if (f.image < 0 || f.image >= static_cast<int>(page.images.size())) return;
  const Model::Image& image = page.images[f.image];
  const std::string rid = StoreImage(image);
  if (rid.empty()) return;
  const bool anchored = options_.exact || f.background;
  float w = image.box.Width(), h = image.box.Height();
  const float room = section_.width - pageMargins_.left - pageMargins_.right;
  if (!anchored) FitInto(w, h, room, section_.height - pageMargins_.top - pageMargins_.bottom - 2);

  xml_node p = Add(parent, "w:p");
  xml_node ppr = Add(p, "w:pPr");
  if (breakBefore) Add(ppr, "w:pageBreakBefore");
  xml_node sp = Add(ppr, "w:spacing");
  sp.append_attribute("w:before") = 0;
  sp.append_attribute("w:after") = 0;
  if (anchored) {
    sp.append_attribute("w:line") = 20;
    sp.append_attribute("w:lineRule") = "exact";
  } else {
    const float left = image.box.x0 - pageMargins_.left;
    const float centre = (section_.width - pageMargins_.right + pageMargins_.left) / 2;
    if (std::fabs(image.box.CenterX() - centre) < 6) {
      Val(ppr, "w:jc", "center");
    } else if (left > 1 && left + w <= room) {
      Add(ppr, "w:ind").append_attribute("w:left") = Tw(left);
    }
  }
  Placement at;
  if (anchored) at = {Placement::Page, image.box.x0, image.box.y0, f.background};
  WriteDrawing(Add(p, "w:r"), rid, w, h, at);
}

void DocxWriter::FloatBeside(xml_node para, const Paragraph& p, const Figure& f,
                             const Model::Page& page) {
  if (f.image < 0 || f.image >= static_cast<int>(page.images.size())) return;
  const Model::Image& image = page.images[f.image];
  const std::string rid = StoreImage(image);
  if (rid.empty()) return;
  // The page's text keeps its place across, so the picture keeps its own.
  const Placement at{Placement::Paragraph, image.box.x0, FloatTop(p, image.box), false};
  WriteDrawing(para.insert_child_after("w:r", para.child("w:pPr")), rid, image.box.Width(),
               image.box.Height(), at);
}

void DocxWriter::WriteDrawing(xml_node run, const std::string& rid, float w, float h,
                              const Placement& at) {
  xml_node drawing = Add(run, "w:drawing");
  xml_node holder;
  if (at.kind != Placement::Inline) {
    holder = Add(drawing, "wp:anchor");
    for (const char* a : {"distT", "distB", "distL", "distR"}) holder.append_attribute(a) = 0;
    holder.append_attribute("simplePos") = 0;
    holder.append_attribute("relativeHeight") = drawingId_;
    holder.append_attribute("behindDoc") = at.behind ? 1 : 0;
    holder.append_attribute("locked") = 0;
    holder.append_attribute("layoutInCell") = 1;
    holder.append_attribute("allowOverlap") = 1;
    xml_node sp0 = Add(holder, "wp:simplePos");
    sp0.append_attribute("x") = 0;
    sp0.append_attribute("y") = 0;
    xml_node ph = Add(holder, "wp:positionH");
    ph.append_attribute("relativeFrom") = "page";
    Add(ph, "wp:posOffset").text().set(Emu(at.x));
    xml_node pv = Add(holder, "wp:positionV");
    pv.append_attribute("relativeFrom") = at.kind == Placement::Page ? "page" : "paragraph";
    Add(pv, "wp:posOffset").text().set(Emu(at.y));
  } else {
    holder = Add(drawing, "wp:inline");
    for (const char* a : {"distT", "distB", "distL", "distR"}) holder.append_attribute(a) = 0;
  }
  xml_node extent = Add(holder, "wp:extent");
  extent.append_attribute("cx") = Emu(w);
  extent.append_attribute("cy") = Emu(h);
  if (at.kind != Placement::Inline) Add(holder, "wp:wrapNone");
  xml_node doc = Add(holder, "wp:docPr");
  doc.append_attribute("id") = drawingId_;
  doc.append_attribute("name") = ("Picture " + std::to_string(drawingId_)).c_str();
  xml_node graphic = Add(holder, "a:graphic");
  xml_node data = Add(graphic, "a:graphicData");
  data.append_attribute("uri") = kNsPic;
  xml_node pic = Add(data, "pic:pic");
  xml_node nv = Add(pic, "pic:nvPicPr");
  xml_node cnv = Add(nv, "pic:cNvPr");
  cnv.append_attribute("id") = drawingId_;
  cnv.append_attribute("name") = images_.back().target.substr(6).c_str();
  Add(nv, "pic:cNvPicPr");
  xml_node fill = Add(pic, "pic:blipFill");
  Add(fill, "a:blip").append_attribute("r:embed") = rid.c_str();
  Add(Add(fill, "a:stretch"), "a:fillRect");
  xml_node spPr = Add(pic, "pic:spPr");
  xml_node xfrm = Add(spPr, "a:xfrm");
  xml_node off = Add(xfrm, "a:off");
  off.append_attribute("x") = 0;
  off.append_attribute("y") = 0;
  xml_node ext2 = Add(xfrm, "a:ext");
  ext2.append_attribute("cx") = Emu(w);
  ext2.append_attribute("cy") = Emu(h);
  xml_node geom = Add(spPr, "a:prstGeom");
  geom.append_attribute("prst") = "rect";
  Add(geom, "a:avLst");
  ++drawingId_;
}

void DocxWriter::WriteSectPr(xml_node parent, const Section& s, bool /*last*/) {
  xml_node sect = Add(parent, "w:sectPr");
  auto ref = [&](const char* kind, const char* type, const char* id) {
    xml_node r = Add(sect, kind);
    r.append_attribute("w:type") = type;
    r.append_attribute("r:id") = id;
  };
  // Part 0 is empty: a section without a running header shows none. Even
  // pages have their own reference in every section, as alternating ones
  // anywhere make the document keep the sides apart.
  for (const bool evenPages : {false, true}) {
    const char* side = evenPages ? "even" : "default";
    ref("w:headerReference", side,
        ("rIdHeader" + std::to_string(s.header.Shown(evenPages) + 1)).c_str());
    ref("w:footerReference", side,
        ("rIdFooter" + std::to_string(s.footer.Shown(evenPages) + 1)).c_str());
  }
  for (const Sides& sides : {s.header, s.footer})
    sidesDiffer_ = sidesDiffer_ || sides.Shown(false) != sides.Shown(true);
  if (s.continuous) Val(sect, "w:type", "continuous");
  xml_node size = Add(sect, "w:pgSz");
  size.append_attribute("w:w") = Tw(s.width);
  size.append_attribute("w:h") = Tw(s.height);
  if (s.width > s.height) size.append_attribute("w:orient") = "landscape";
  xml_node mar = Add(sect, "w:pgMar");
  mar.append_attribute("w:top") = Tw(s.margins.top);
  mar.append_attribute("w:right") = Tw(s.margins.right);
  mar.append_attribute("w:bottom") = Tw(s.margins.bottom);
  mar.append_attribute("w:left") = Tw(s.margins.left);
  mar.append_attribute("w:header") = Tw(s.margins.header);
  mar.append_attribute("w:footer") = Tw(s.margins.footer);
  mar.append_attribute("w:gutter") = 0;
  if (s.numbering.start >= 0) {
    xml_node numbers = Add(sect, "w:pgNumType");
    numbers.append_attribute("w:fmt") = s.numbering.style == NumberStyle::LowerRoman ? "lowerRoman"
                                        : s.numbering.style == NumberStyle::UpperRoman
                                            ? "upperRoman"
                                            : "decimal";
    numbers.append_attribute("w:start") = s.numbering.start;
  }
}

std::string DocxWriter::HeaderFooterPart(const char* rootName, const Running* part) {
  pugi::xml_document doc;
  xml_node root = doc.append_child(rootName);
  Declare(root);
  ParaContext ctx;
  ctx.running = true;
  if (part != nullptr) {
    ctx.shift = part->shift;
    for (const Paragraph& p : part->paragraphs) WriteParagraph(root, p, ctx);
  }
  if (!root.first_child()) Add(root, "w:p");
  return Serialise(doc);
}

std::string DocxWriter::Styles() const {
  pugi::xml_document doc;
  xml_node root = doc.append_child("w:styles");
  Declare(root);
  xml_node defaults = Add(root, "w:docDefaults");
  xml_node rpr = Add(Add(defaults, "w:rPrDefault"), "w:rPr");
  xml_node fonts = Add(rpr, "w:rFonts");
  for (const char* a : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
    fonts.append_attribute(a) = "Times New Roman";
  const int half = bodySize_ > 0 ? static_cast<int>(std::lround(bodySize_ * 2)) : 22;
  Val(rpr, "w:sz", half);
  Val(rpr, "w:szCs", half);
  xml_node ppr = Add(Add(defaults, "w:pPrDefault"), "w:pPr");
  xml_node sp = Add(ppr, "w:spacing");
  sp.append_attribute("w:after") = 0;
  sp.append_attribute("w:line") = 240;
  sp.append_attribute("w:lineRule") = "auto";

  auto style = [&](const char* type, const char* id, const char* name, bool isDefault) {
    xml_node s = Add(root, "w:style");
    s.append_attribute("w:type") = type;
    if (isDefault) s.append_attribute("w:default") = 1;
    s.append_attribute("w:styleId") = id;
    Val(s, "w:name", name);
    return s;
  };
  style("paragraph", "Normal", "Normal", true);
  static const int kSizes[] = {32, 26, 24, 22, 22, 22};
  for (int level = 1; level <= 6; ++level) {
    const std::string id = "Heading" + std::to_string(level);
    const std::string name = "heading " + std::to_string(level);
    xml_node s = style("paragraph", id.c_str(), name.c_str(), false);
    Val(s, "w:basedOn", "Normal");
    Val(s, "w:next", "Normal");
    Val(s, "w:uiPriority", 9);
    Add(s, "w:qFormat");
    xml_node p = Add(s, "w:pPr");
    Add(p, "w:keepNext");
    Val(p, "w:outlineLvl", level - 1);
    // Runs carry their own weight and slant: bold or italic here would show
    // on every heading the source sets upright or light.
    Val(Add(s, "w:rPr"), "w:sz", kSizes[level - 1]);
  }
  xml_node title = style("paragraph", "Title", "Title", false);
  Val(title, "w:basedOn", "Normal");
  Val(title, "w:next", "Normal");
  Add(title, "w:qFormat");
  Val(Add(title, "w:rPr"), "w:sz", 56);
  xml_node list = style("paragraph", "ListParagraph", "List Paragraph", false);
  Val(list, "w:basedOn", "Normal");
  // Listings: lines kept as they stand, never hyphenated or split apart.
  xml_node code = style("paragraph", "Code", "Code", false);
  Val(code, "w:basedOn", "Normal");
  xml_node codePr = Add(code, "w:pPr");
  Add(codePr, "w:keepLines");
  Add(codePr, "w:suppressAutoHyphens");
  xml_node table = style("table", "TableNormal", "Normal Table", true);
  xml_node tpr = Add(table, "w:tblPr");
  xml_node mar = Add(tpr, "w:tblCellMar");
  for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"}) {
    xml_node m = Add(mar, side);
    m.append_attribute("w:w") = (side[2] == 'l' || side[2] == 'r') ? 108 : 0;
    m.append_attribute("w:type") = "dxa";
  }
  return Serialise(doc);
}

std::string DocxWriter::Numbering() const {
  pugi::xml_document doc;
  xml_node root = doc.append_child("w:numbering");
  Declare(root);
  const auto& instances = lists_.Instances();
  for (size_t i = 0; i < instances.size(); ++i) {
    xml_node abs = Add(root, "w:abstractNum");
    abs.append_attribute("w:abstractNumId") = static_cast<int>(i);
    Val(abs, "w:multiLevelType", "hybridMultilevel");
    for (int level = 0; level < 9; ++level) {
      ListLevel def = instances[i].levels[level];
      if (!def.set) {  // levels never used still need a definition
        def.numFormat = "bullet";
        def.text = "\xE2\x80\xA2";
      }
      xml_node lvl = Add(abs, "w:lvl");
      lvl.append_attribute("w:ilvl") = level;
      Val(lvl, "w:start", def.start);
      Val(lvl, "w:numFmt", def.numFormat.c_str());
      Val(lvl, "w:lvlText", def.text.c_str());
      Val(lvl, "w:lvlJc", "left");
      xml_node ind = Add(Add(lvl, "w:pPr"), "w:ind");
      ind.append_attribute("w:left") = 360 * (level + 1);
      ind.append_attribute("w:hanging") = 360;
    }
  }
  for (size_t i = 0; i < instances.size(); ++i) {
    xml_node num = Add(root, "w:num");
    num.append_attribute("w:numId") = static_cast<int>(i + 1);
    Val(num, "w:abstractNumId", static_cast<int>(i));
  }
  return Serialise(doc);
}

// The font table: for each family its class, pitch, character set and
// PANOSE, by which a reader without the family picks one of the same kind.
std::string DocxWriter::Fonts() const {
  pugi::xml_document doc;
  xml_node root = doc.append_child("w:fonts");
  Declare(root);
  for (const FontEntry& e : fonts_.Entries()) {
    xml_node font = Add(root, "w:font");
    font.append_attribute("w:name") = e.family.c_str();
    Val(font, "w:panose1", e.panose.c_str());
    char charset[3];
    std::snprintf(charset, sizeof charset, "%02X", CharsetOf(e));
    Val(font, "w:charset", charset);
    const char* family = "roman";
    if (e.fontClass == Model::FontClass::Sans) family = "swiss";
    if (e.fontClass == Model::FontClass::Monospace) family = "modern";
    if (e.fontClass == Model::FontClass::Symbol) family = "decorative";
    Val(font, "w:family", family);
    Val(font, "w:pitch", e.fontClass == Model::FontClass::Monospace ? "fixed" : "variable");
  }
  return Serialise(doc);
}

std::string DocxContentTypes(bool png, bool jpeg, size_t headers, size_t footers) {
  ContentTypeList types;
  if (png) types.defaults.emplace_back("png", "image/png");
  if (jpeg) types.defaults.emplace_back("jpeg", "image/jpeg");
  const std::string wml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  auto over = [&](const std::string& part, const std::string& type) {
    types.overrides.emplace_back(part, type);
  };
  over("/word/document.xml", wml + "document.main+xml");
  over("/word/styles.xml", wml + "styles+xml");
  over("/word/numbering.xml", wml + "numbering+xml");
  over("/word/settings.xml", wml + "settings+xml");
  over("/word/fontTable.xml", wml + "fontTable+xml");
  for (size_t i = 0; i <= headers; ++i)
    over("/word/header" + std::to_string(i) + ".xml", wml + "header+xml");
  for (size_t i = 0; i <= footers; ++i)
    over("/word/footer" + std::to_string(i) + ".xml", wml + "footer+xml");
  over("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
  over("/docProps/app.xml",
       "application/vnd.openxmlformats-officedocument.extended-properties+xml");
  return ContentTypes(types);
}

std::string Settings(bool evenAndOddHeaders) {
  pugi::xml_document doc;
  xml_node root = doc.append_child("w:settings");
  Declare(root);
  Val(root, "w:defaultTabStop", 720);
  if (evenAndOddHeaders) Add(root, "w:evenAndOddHeaders");
  xml_node compat = Add(root, "w:compat");
  xml_node set = Add(compat, "w:compatSetting");
  set.append_attribute("w:name") = "compatibilityMode";
  set.append_attribute("w:uri") = "http://schemas.microsoft.com/office/word";
  set.append_attribute("w:val") = 15;
  return Serialise(doc);
}

int DocxWriter::Finish(const std::string& path) {
  if (storeError_ != 0) return StatusCode::FromErrno(storeError_);
  // The last section's properties close the body.
  pugi::xml_document tail;
  WriteSectPr(tail, section_, true);
  std::string document =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
      "<w:document xmlns:w=\"" + kNsW + "\" xmlns:r=\"" + kNsR + "\" xmlns:wp=\"" + kNsWp +
      "\" xmlns:a=\"" + kNsA + "\" xmlns:pic=\"" + kNsPic + "\"><w:body>";
  const size_t bodyAt = document.size();
  document += body_;
  body_.clear();
  body_.shrink_to_fit();
  AppendMarkup(document, tail.first_child());
  document += "</w:body></w:document>";
  PlaceBookmarks(document, bodyAt);
  const std::vector<int> levels = headings_.Resolve();
  ReplaceMarkers(document, kHeadingOpen, kHeadingClose, [&](int k) {
    const int level = k >= 0 && k < static_cast<int>(levels.size()) ? levels[k] : 1;
    return std::string("<w:pStyle w:val=\"") +
           (level == 0 ? std::string("Title") : "Heading" + std::to_string(level)) + "\"/>";
  });

  bool png = false, jpeg = false;
  for (const ImageRel& img : images_) {
    png = png || img.target.ends_with(".png");
    jpeg = jpeg || img.target.ends_with(".jpeg");
  }
  package_.AddText("[Content_Types].xml",
                   DocxContentTypes(png, jpeg, headers_.size(), footers_.size()));
  package_.AddText("_rels/.rels", PackageRelationships("word/document.xml"));
  std::vector<Relationship> rels = {
      {"rIdStyles", std::string(kRelBase) + "styles", "styles.xml"},
      {"rIdNumbering", std::string(kRelBase) + "numbering", "numbering.xml"},
      {"rIdSettings", std::string(kRelBase) + "settings", "settings.xml"},
      {"rIdFonts", std::string(kRelBase) + "fontTable", "fontTable.xml"}};
  // Part 0 of each kind is empty; part i + 1 holds running header i.
  for (const char* kind : {"Header", "Footer"}) {
    const size_t count = kind[0] == 'H' ? headers_.size() : footers_.size();
    std::string lower = kind;
    lower[0] = static_cast<char>(std::tolower(lower[0]));
    for (size_t i = 0; i <= count; ++i)
      rels.push_back({"rId" + std::string(kind) + std::to_string(i), std::string(kRelBase) + lower,
                      lower + std::to_string(i) + ".xml"});
  }
  for (const ImageRel& img : images_)
    rels.push_back({img.id, std::string(kRelBase) + "image", img.target});
  package_.AddText("word/_rels/document.xml.rels", Relationships(rels));
  package_.AddText("word/document.xml", std::move(document));
  package_.AddText("word/styles.xml", Styles());
  package_.AddText("word/numbering.xml", Numbering());
  package_.AddText("word/settings.xml", Settings(sidesDiffer_));
  package_.AddText("word/header0.xml", HeaderFooterPart("w:hdr", nullptr));
  package_.AddText("word/footer0.xml", HeaderFooterPart("w:ftr", nullptr));
  for (size_t i = 0; i < headers_.size(); ++i)
    package_.AddText("word/header" + std::to_string(i + 1) + ".xml",
                     HeaderFooterPart("w:hdr", &headers_[i]));
  for (size_t i = 0; i < footers_.size(); ++i)
    package_.AddText("word/footer" + std::to_string(i + 1) + ".xml",
                     HeaderFooterPart("w:ftr", &footers_[i]));
  // After the header and footer parts: their runs name fonts too.
  package_.AddText("word/fontTable.xml", Fonts());
  package_.AddText("docProps/core.xml", CoreProperties(options_.title));
  package_.AddText("docProps/app.xml", AppProperties());
  for (const ImageRel& img : images_) package_.AddFile("word/" + img.target, img.stored);
  return package_.Write(path);
}

}  // namespace

std::unique_ptr<DocumentWriter> NewDocxWriter(const WriterOptions& options) {
  return std::make_unique<DocxWriter>(options);
}

}  // namespace PdfSdk::Word
