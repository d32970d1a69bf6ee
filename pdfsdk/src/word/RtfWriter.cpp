// RTF: the same content as the DOCX writer in Rich Text Format. The body is
// collected first; font and colour tables, known only at the end, go in
// front of it when the file is written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "layout/Running.h"
#include "model/FontNames.h"
#include "pdfsdk/Status.h"
#include "word/DocumentWriter.h"
#include "word/FontTable.h"
#include "word/SourceLines.h"
#include "word/WriterCommon.h"

namespace PdfSdk::Word {
namespace {

using namespace Layout;

// Points to twentieths of a point (twips), rounded to the nearest: 12.5 pt gives 250 and 0.024 pt
// gives 0.
int Tw(float pt) { return static_cast<int>(std::lround(pt * 20)); }

// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
template <typename F>
void ForEachCodePoint(const std::string& s, F f) {
  // A lead byte from 0x80 to 0xBF, or one whose sequence runs past the end, gives one U+FFFD and a
  // step of one byte; continuation bytes are masked, not checked. Example: "\xE4\xB8" at the end
  // of the text yields two U+FFFD, one for each byte.
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    // For a one-byte character the added 1 makes this test never true; for longer ones it is true
    // when the sequence's last byte would lie past the end.
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
      f(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += extra + 1;
    f(cp);
  }
}

void AppendEscaped(std::string& out, const std::string& text) {
  ForEachCodePoint(text, [&](char32_t c) {
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c == '\n') {
      out += "\\line ";
    } else if (c < 0x20) {
      // dropped
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      auto unit = [&](unsigned v) {
        out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(v))) + "?";
      };
      if (c >= 0x10000) {
        const unsigned v = static_cast<unsigned>(c) - 0x10000;
        unit(0xD800 + (v >> 10));
        unit(0xDC00 + (v & 0x3FF));
      } else {
        unit(static_cast<unsigned>(c));
      }
    }
  });
}

struct ParaContext {
  bool pageBreakBefore = false;
  bool inCell = false;
  bool lastInCell = false;
  // Non-null only for exact-mode blocks: the block's box, in which the paragraph is placed
  // absolutely on the page.
  const Rect* frame = nullptr;
  // Set when the paragraph goes on in the frame the one before began (the
  // parts of one shaded box): that frame's top and borders.
  const SharedFrame* shared = nullptr;
  bool running = false;  // in a header or footer
  PageShift shift;       // where the page's text block stands against the section's margins
  // Pictures floating beside the paragraph (flowing mode): from the page.
  std::vector<const Model::Image*> beside;
};

// The picture group of image at w x h points.
void AppendPict(std::string& out, const Model::Image& image, float w, float h) {
  out += "{\\pict";
  // Any format other than "jpeg" is written as PNG data.
  out += image.format == "jpeg" ? "\\jpegblip" : "\\pngblip";
  // The source size in pixels, then the wanted size in twips, which is the size a reader shows the
  // picture at.
  out += "\\picw" + std::to_string(image.pixelWidth) + "\\pich" + std::to_string(image.pixelHeight);
  out += "\\picwgoal" + std::to_string(Tw(w)) + "\\pichgoal" + std::to_string(Tw(h)) + "\n";
  static const char kHex[] = "0123456789abcdef";
  size_t column = 0;
  // Each byte becomes two lowercase hex digits, high half first, with a line break after every 64
  // bytes (128 digits).
  for (unsigned char byte : image.data) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
    if (++column == 64) out += '\n', column = 0;
  }
  out += "}";
}

// A picture anchored to the paragraph it is written in, placed on the page
// across and from the paragraph's top down, over no text (its text is set
// clear of it).
void AppendShape(std::string& out, const Model::Image& image, float top) {
  const Rect& b = image.box;
  // Across, the shape takes the image box's left and right edges from the page; down, it starts at
  // top below the paragraph and is as tall as the box.
  out += "{\\shp{\\*\\shpinst\\shpleft" + std::to_string(Tw(b.x0)) + "\\shptop" +
         std::to_string(Tw(top)) + "\\shpright" + std::to_string(Tw(b.x1)) + "\\shpbottom" +
         std::to_string(Tw(top + b.Height())) +
         "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypara\\shpbyignore\\shpwr3\\shpwrk0"
         "\\shpfblwtxt0\\shpz0{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fLine}{\\sv 0}}"
         "{\\sp{\\sn pib}{\\sv ";
  AppendPict(out, image, b.Width(), b.Height());
  out += "}}}}";
}

// Collects the whole body as RTF text as pages come in, registering fonts, colours and heading
// markers as they are met; Finish then writes the tables and stylesheet in front of the body.
// Sections are closed by inserting their properties back at the section's start, so AddPage must
// be called for every page before Finish.
class RtfWriter final : public DocumentWriter {
 public:
  explicit RtfWriter(const WriterOptions& options) : options_(options) {}
  void AddPage(const PageLayout& layout, const Model::Page& page) override;
  int Finish(const std::string& path) override;

 private:
  int FontIndex(const std::string& family);
  int ColorIndex(std::uint32_t rgb);
  void Paragraph(std::string& out, const Layout::Paragraph& p, const ParaContext& ctx);
  // spacing: added after each character, twentieths of a point.
  void RunText(std::string& out, const TextStyle& s, const std::string& text, int spacing = 0);
  void Borders(std::string& out, const ParagraphBorders& borders);
  void TableRows(std::string& out, const Table& t, bool breakBefore);
  void Picture(std::string& out, const Figure& f, const Model::Page& page, bool breakBefore);
  std::string SectionProps(float width, float height, const Margins& m) const;
  // Inserts the section's properties at sectionAt_, the body offset where its content began, once
  // its pages, numbering and running text are known; this must run before sectionAt_ moves to the
  // next section.
  void CloseSection() {
    std::string props = SectionProps(width_, height_, margins_);
    if (continuous_) props += "\\sbknone\n";
    if (numbering_.start >= 0) {
      // Indexed by the numbering style's enum value.
      static const char* const kStyles[] = {"\\pgndec", "\\pgnlcrm", "\\pgnucrm"};
      props += "\\pgnrestart\\pgnstarts" + std::to_string(numbering_.start) +
               kStyles[static_cast<int>(numbering_.style)] + "\n";
    }
    // A section without running text of its own reuses the header or footer kept from an earlier
    // section.
    if (!header_.empty()) props += "{\\header " + header_ + "}\n";
    if (!footer_.empty()) props += "{\\footer " + footer_ + "}\n";
    body_.insert(sectionAt_, props);
  }

  WriterOptions options_;
  std::string body_;
  // Family to font index, numbered in the order first used; the map orders entries by name, but
  // each entry carries its own index.
  std::map<std::string, int> fonts_;
  FontTable fontTable_;
  PageNumbering numbering_;  // of the current section
  // Colour to index, counted from 1; index 0 stays the automatic colour, the empty first entry of
  // the colour table.
  std::map<std::uint32_t, int> colors_;
  bool started_ = false;
  float width_ = 0, height_ = 0;
  Margins margins_;
  size_t sectionAt_ = 0;
  bool continuous_ = false;  // the section starts on the page of the one before
  HeadingRanks headings_;
  int page_ = 0;
  std::string header_, footer_;        // RTF of the current section's
  std::string headerKey_, footerKey_;  // and what identifies them
};

int RtfWriter::FontIndex(const std::string& family) {
  auto it = fonts_.find(family);
  if (it != fonts_.end()) return it->second;
  // Example: the first family asked for gets 0 and the next new one 1, and asking again returns
  // the same index; index 0 is the default that \deff0 names.
  const int index = static_cast<int>(fonts_.size());
  fonts_.emplace(family, index);
  return index;
}

int RtfWriter::ColorIndex(std::uint32_t rgb) {
  auto it = colors_.find(rgb);
  if (it != colors_.end()) return it->second;
  const int index = static_cast<int>(colors_.size()) + 1;  // 0 is the automatic colour
  colors_.emplace(rgb, index);
  return index;
}

void RtfWriter::RunText(std::string& out, const TextStyle& s, const std::string& text,
                        int spacing) {
  // East Asian text in a Latin family takes an East Asian family of its kind.
  const CjkScript script = ScriptOf(text);
  // A Latin family with East Asian text is swapped for a common East Asian family, which the font
  // table marks with the script for its character set.
  const std::string family =
      script != CjkScript::None ? fontTable_.EastAsian(s.family, s.monospace, script) : s.family;
  // Each run is one brace group, so its font, size and styles end with it; an empty family falls
  // back to the default family.
  out += "{\\f" + std::to_string(FontIndex(family.empty() ? "Times New Roman" : family));
  // Font size in half points, at least 2: 10.5 pt gives \fs21, and 0.4 pt also gives \fs2.
  out += "\\fs" + std::to_string(std::max(2, static_cast<int>(std::lround(s.size * 2))));
  if (spacing != 0) out += "\\expndtw" + std::to_string(spacing);
  if (s.bold) out += "\\b";
  if (s.italic) out += "\\i";
  if (s.underline) out += "\\ul";
  if (s.strike) out += "\\strike";
  // Colour 0 writes no \cf, so such text takes the automatic colour.
  if (s.color != 0) out += "\\cf" + std::to_string(ColorIndex(s.color));
  if (s.valign == VerticalAlign::Super) out += "\\super";
  if (s.valign == VerticalAlign::Sub) out += "\\sub";
  if (spacing != 0) out += "\\expndtw" + std::to_string(spacing);
  // The space ends the last control word before the text starts.
  out += ' ';
  AppendEscaped(out, text);
  out += '}';
}

void RtfWriter::Paragraph(std::string& out, const Layout::Paragraph& p, const ParaContext& ctx) {
  // \pard\plain resets paragraph and character properties, so nothing carries over from the
  // paragraph before.
  out += "\\pard\\plain";
  if (ctx.inCell) out += "\\intbl";
  if (ctx.pageBreakBefore) out += "\\pagebb";
  const bool framed = ctx.frame != nullptr;
  const ParagraphBorders drawn = ctx.shared ? ctx.shared->drawn : DrawnBorders(p, ctx.frame);
  // In exact mode the paragraph is a frame placed from the page's edges; a part of a shared box
  // takes the box's top instead of its own, and the frame is 4 points wider than the box.
  if (framed)
    out += "\\phpg\\posx" + std::to_string(Tw(ctx.frame->x0)) + "\\pvpg\\posy" +
           std::to_string(Tw(ctx.shared ? ctx.shared->top : FrameTop(p, *ctx.frame, drawn))) +
           "\\absw" + std::to_string(Tw(ctx.frame->Width() + 4));
  // A frame keeps the page's lines; once their widths are the source's,
  // stretching them again would only move their words.
  const SourceLineText lines = framed ? BySourceLines(p) : SourceLineText{};
  // Heading levels are known at the end: a marker stands in for them (text
  // never carries control characters).
  if (p.headingLevel > 0 && !ctx.running)
    out +=
        "\x01" + std::to_string(headings_.Register(p.headingSize, p.headingBold, page_)) + "\x02";
  switch (p.align) {
    case Align::Center:
      out += "\\qc";
      break;
    case Align::Right:
      out += "\\qr";
      break;
    case Align::Justify:
      out += lines.measured ? "\\ql" : "\\qj";
      break;
    default:
      out += "\\ql";
      break;
  }
  Borders(out, drawn);
  if (p.shading != kNoFill) out += "\\cbpat" + std::to_string(ColorIndex(p.shading));
  // A frame's left and right indents come from FrameIndents; otherwise negative indents are raised
  // to 0, and both then add the page's shift against the section's margins.
  const auto [frameLeft, frameRight] =
      framed ? FrameIndents(p, *ctx.frame, drawn) : std::pair<float, float>{};
  const float inset = framed ? frameLeft : std::max(0.f, p.indentLeft);
  const float left = inset + ctx.shift.left;
  const float right = (framed ? frameRight : std::max(0.f, p.indentRight)) + ctx.shift.right;
  float first = FirstLineIndent(p, framed);
  if (p.list.kind != ListKind::None && first > -12) first = -std::min(18.f, inset);
  if (left != 0) out += "\\li" + std::to_string(Tw(left));
  if (right != 0) out += "\\ri" + std::to_string(Tw(right));
  if (first != 0) out += "\\fi" + std::to_string(Tw(first));
  // A stop at the text's left edge lets the tab after the marker reach the body text.
  if (p.list.kind != ListKind::None && inset > 0) out += "\\tx" + std::to_string(Tw(left));
  // Stops are measured from the region's edge; a frame starts at the text.
  const float shift = framed ? p.indentLeft + std::min(0.f, p.firstLine) : 0;
  for (const TabStop& stop : p.tabs) {
    // Indexed by the leader enum; the first entry, no leader, writes nothing.
    static const char* const kLeaders[] = {"", "\\tldot", "\\tlhyph", "\\tlul", "\\tlmdot"};
    out += kLeaders[static_cast<int>(stop.leader)];
    if (stop.align == TabAlign::Center) out += "\\tqc";
    if (stop.align == TabAlign::Right) out += "\\tqr";
    // Each position is clamped at 0 after the frame shift and then moved by the page's left shift.
    // Example: with no frame shift, a stop at 150 pt and a page shift of 20 gives \tx3400.
    out += "\\tx" + std::to_string(Tw(std::max(0.f, stop.position - shift) + ctx.shift.left));
  }
  // A frame is placed by its own position, so it gets no space before; space after is always 0.
  out += "\\sb" + std::to_string(framed ? 0 : Tw(p.spaceBefore)) + "\\sa0";
  // Exact mode sets running text in exact lines too: its section's margins
  // place its baselines.
  const bool exactLines = framed || (ctx.running && options_.exact);
  const float step = exactLines ? FrameLineHeight(p) : p.lineStep;
  // A negative \sl is an exact line height and a positive one is at least that height; frames,
  // exact-mode running text and empty paragraphs are exact. Example: a 14 pt step gives \sl-280
  // for a frame and \sl280 for a flowing paragraph with runs.
  if (step > 0)
    out +=
        "\\sl" + std::to_string((exactLines || p.runs.empty() ? -1 : 1) * Tw(step)) + "\\slmult0";
  // An empty paragraph (a rule's) is as high as its step, whatever its mark.
  if (p.runs.empty()) out += "\\fs2";
  out += ' ';
  // Floating pictures come first, as shapes anchored to this paragraph and placed down from its
  // top by FloatTop.
  for (const Model::Image* image : ctx.beside) AppendShape(out, *image, FloatTop(p, image->box));
  if (p.list.kind != ListKind::None) {
    // The marker takes the first run's style, or the defaults when there are no runs, but is
    // always set on the baseline.
    TextStyle style = p.runs.empty() ? TextStyle{} : p.runs.front().style;
    style.valign = VerticalAlign::Baseline;
    RunText(out, style, PortableMarker(p.list) + "\t");
  }
  for (const LinePiece& piece : lines.pieces)
    RunText(out, p.runs[piece.run].style, piece.text, piece.spacing);
  // Source-line pieces replace the runs: when there are any, the runs are not written again.
  const size_t runs = lines.pieces.empty() ? p.runs.size() : 0;
  for (size_t i = 0; i < runs; ++i) {
    const Run& run = p.runs[i];
    if (run.field == RunField::None) {
      RunText(out, run.style, run.text, FixedPitchSpacing(run));
      continue;
    }
    // The text is what the source showed; readers compute their own.
    out += run.field == RunField::Page ? "{\\field{\\*\\fldinst PAGE }{\\fldrslt "
                                       : "{\\field{\\*\\fldinst NUMPAGES }{\\fldrslt ";
    RunText(out, run.style, run.text);
    out += "}}";
  }
  // Only a cell's last paragraph ends with \cell; the others in the cell end with \par and keep
  // \intbl.
  out += ctx.lastInCell ? "\\cell\n" : "\\par\n";
}

void RtfWriter::Borders(std::string& out, const ParagraphBorders& borders) {
  // Each present side becomes a single line, taken in top, left, bottom, right order.
  const std::pair<const char*, const BorderLine*> sides[] = {{"\\brdrt", &borders.top},
                                                             {"\\brdrl", &borders.left},
                                                             {"\\brdrb", &borders.bottom},
                                                             {"\\brdrr", &borders.right}};
  for (const auto& [name, line] : sides) {
    if (!line->Present()) continue;
    // Width is clamped to 1..75 twips: a 0.5 pt line gives \brdrw10, and a 5 pt line is cut to 75.
    out += std::string(name) + "\\brdrs\\brdrw" +
           std::to_string(std::clamp(Tw(line->width), 1, 75)) + "\\brsp" +
           std::to_string(Tw(line->space)) + "\\brdrcf" + std::to_string(ColorIndex(line->color));
  }
}

void RtfWriter::TableRows(std::string& out, const Table& t, bool breakBefore) {
  const int rows = t.Rows(), cols = t.Columns();
  // A table without rows or columns writes nothing, not even its page break.
  if (rows < 1 || cols < 1) return;
  // The page break goes on an empty paragraph one point high (\sl-20, \fs2), written before the
  // first row.
  if (breakBefore) out += "\\pard\\plain\\pagebb\\sb0\\sa0\\sl-20\\slmult0{\\fs2 }\\par\n";
  // Which cell covers each row and column slot, -1 for none. Spans are cut at the grid's edge, and
  // where cells overlap the later one wins. Example: in a 2 by 2 table, a cell at 0,0 spanning two
  // columns owns slots 0 and 1.
  std::vector<int> owner(rows * cols, -1);
  for (size_t i = 0; i < t.cells.size(); ++i) {
    const Cell& c = t.cells[i];
    for (int r = c.row; r < std::min(rows, c.row + c.rowSpan); ++r)
      for (int k = c.col; k < std::min(cols, c.col + c.colSpan); ++k)
        owner[r * cols + k] = static_cast<int>(i);
  }
  // Row left edges and cell right edges are measured from the section's left margin.
  const float origin = margins_.left;
  for (int r = 0; r < rows; ++r) {
    out += "\\trowd\\trgaph57\\trleft" + std::to_string(Tw(t.xs.front() - origin));
    // Ruled rows take their height from the source's row edges; a positive \trrh makes it the
    // least height.
    if (t.ruled) out += "\\trrh" + std::to_string(Tw(t.ys[r + 1] - t.ys[r]));
    if (r == 0 && t.repeatsHeading) out += "\\trhdr";
    std::vector<std::pair<const Cell*, bool>> slots;  // cell, is its anchor row
    for (int c = 0; c < cols;) {
      const int index = owner[r * cols + c];
      const Cell* cell = index >= 0 ? &t.cells[index] : nullptr;
      const int span = cell ? std::min(cell->colSpan, cols - c) : 1;
      // Row spans: the cell's first row starts a vertical merge, and each lower row it covers
      // continues it.
      if (cell && cell->rowSpan > 1) out += cell->row == r ? "\\clvmgf" : "\\clvmrg";
      if (t.ruled)
        out +=
            "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
            "\\clbrdrr\\brdrs\\brdrw10";
      if (cell && cell->fill != 0xFFFFFFFF)
        out += "\\clcbpat" + std::to_string(ColorIndex(cell->fill));
      // A column span is one wider cell whose right edge is the edge after its last column: at
      // column 0 with span 2 it is xs[2].
      out += "\\cellx" + std::to_string(Tw(t.xs[c + span] - origin));
      slots.emplace_back(cell, cell && cell->row == r);
      c += span;
    }
    out += '\n';
    for (const auto& [cell, anchor] : slots) {
      // Slots that a merged cell continues, empty slots and cells without paragraphs each still
      // get an empty cell paragraph, so the row has one cell for each \cellx.
      if (!anchor || cell->paragraphs.empty()) {
        out += "\\pard\\plain\\intbl\\cell\n";
        continue;
      }
      for (size_t i = 0; i < cell->paragraphs.size(); ++i) {
        ParaContext ctx;
        ctx.inCell = true;
        ctx.lastInCell = i + 1 == cell->paragraphs.size();
        Paragraph(out, cell->paragraphs[i], ctx);
      }
    }
    out += "\\row\n";
  }
  // Leaves table mode so the next paragraph is not taken into the last row.
  out += "\\pard\\plain\n";
}

void RtfWriter::Picture(std::string& out, const Figure& f, const Model::Page& page,
                        bool breakBefore) {
  // A figure whose image index is outside the page's images writes nothing.
  if (f.image < 0 || f.image >= static_cast<int>(page.images.size())) return;
  const Model::Image& image = page.images[f.image];
  float w = image.box.Width(), h = image.box.Height();
  const float room = width_ - margins_.left - margins_.right;
  // In flowing mode FitInto fits the picture into the text area's width and its height less two
  // points; in exact mode, and for backgrounds, it keeps its own size.
  if (!options_.exact && !f.background)
    FitInto(w, h, room, height_ - margins_.top - margins_.bottom - 2);
  out += "\\pard\\plain";
  if (breakBefore) out += "\\pagebb";
  // Exact and background pictures go in a frame at their place on the page. Others are indented
  // from the margin when they start more than a point in and still fit. Example: margin 72, left
  // 172, width 200 and room 468 give 100 + 200 <= 468, so \li2000.
  if (options_.exact || f.background)
    out += "\\phpg\\posx" + std::to_string(Tw(image.box.x0)) + "\\pvpg\\posy" +
           std::to_string(Tw(image.box.y0)) + "\\absw" + std::to_string(Tw(w));
  else if (image.box.x0 - margins_.left > 1 && image.box.x0 - margins_.left + w <= room)
    out += "\\li" + std::to_string(Tw(image.box.x0 - margins_.left));
  out += "\\sb0\\sa0 ";
  AppendPict(out, image, w, h);
  out += "\\par\n";
}

std::string RtfWriter::SectionProps(float width, float height, const Margins& m) const {
  // Page size, margins and header and footer distances, all in twips: a 612 by 792 point page
  // gives \pgwsxn12240\pghsxn15840.
  std::string s =
      "\\sectd\\pgwsxn" + std::to_string(Tw(width)) + "\\pghsxn" + std::to_string(Tw(height)) +
      "\\marglsxn" + std::to_string(Tw(m.left)) + "\\margrsxn" + std::to_string(Tw(m.right)) +
      "\\margtsxn" + std::to_string(Tw(m.top)) + "\\margbsxn" + std::to_string(Tw(m.bottom)) +
      "\\headery" + std::to_string(Tw(m.header)) + "\\footery" + std::to_string(Tw(m.footer));
  // A page wider than it is tall is marked landscape.
  if (width > height) s += "\\lndscpsxn";
  return s + "\n";
}

void RtfWriter::AddPage(const PageLayout& layout, const Model::Page& page) {
  std::string& out = body_;
  // A page that continues the previous one needs no break, and the first page never does.
  bool breakBefore = started_ && !layout.continuesPrevious;
  page_ = layout.number;
  fontTable_.Add(page);
  // A running header or footer of its own starts a section, as a new page
  // size does; a page without one keeps the section's.
  const std::string headerKey = layout.header.empty() ? headerKey_ : RunningKey(layout.header);
  const std::string footerKey = layout.footer.empty() ? footerKey_ : RunningKey(layout.footer);
  // Sizes within one point count as the same.
  const bool sameSize =
      std::fabs(layout.width - width_) <= 1 && std::fabs(layout.height - height_) <= 1;
  const Margins own = MarginsOf(layout, options_.exact);
  // A new section starts on the first page, on a new page size, on a new header or footer, or when
  // the numbering does not follow on.
  if (!started_ || !sameSize || headerKey != headerKey_ || footerKey != footerKey_ ||
      !numbering_.Follows(layout)) {
    Margins margins = own;
    if (started_) {
      // The old section's properties go in at its start before \sect ends it; the new section's
      // offset is taken after \sect.
      CloseSection();
      out += "\\sect";
      // Only a page of the same size combines its margins with the old section's through
      // NextSection; a new size takes its own margins.
      if (sameSize) margins = NextSection(margins_, margins);
    }
    width_ = layout.width;
    height_ = layout.height;
    margins_ = margins;
    sectionAt_ = out.size();  // its properties go here once all its pages are known
    numbering_ = PageNumbering{};
    numbering_.Follows(layout);
    continuous_ = started_ && layout.continuesPrevious;
    // The section break supplies the new page, so no block writes a page break; a section on a
    // continuing page is marked continuous instead.
    breakBefore = false;
    const Rect area = TextArea(layout, own);
    // Writes the running paragraphs into header_ or footer_; it runs after margins_ is set, so the
    // shift is measured against the new section's margins.
    auto running = [&](const std::vector<Layout::Paragraph>& pieces, std::string& into) {
      if (pieces.empty()) return;  // keeps the previous section's
      into.clear();
      // At the running text's own left edge, against the section's margin.
      const Rect at = RunningArea(pieces, area);
      ParaContext ctx;
      ctx.running = true;
      ctx.shift.left = ShiftOf(margins_, own).left + at.x0 - area.x0;
      for (const Layout::Paragraph& p : JoinRunningPieces(pieces, at)) Paragraph(into, p, ctx);
    };
    running(layout.header, header_);
    running(layout.footer, footer_);
    headerKey_ = headerKey;
    footerKey_ = footerKey;
  } else {
    Widen(margins_, own);
  }
  // The shift of this page's text block against the section's margins, used by every flowing
  // paragraph below.
  const PageShift shift = ShiftOf(margins_, own);
  // Counts the pages in the section.
  ++numbering_.pages;
  started_ = true;
  bool first = true;
  // In exact mode the break gets its own one-point paragraph, so the framed blocks that follow
  // carry none.
  if (options_.exact && breakBefore) {
    out += "\\pard\\plain\\pagebb\\sb0\\sa0\\sl-20\\slmult0{\\fs2 }\\par\n";
    breakBefore = false;
  }
  // For each block, the index of the paragraph it floats beside, or -1; exact mode floats nothing.
  const std::vector<int> floats =
      options_.exact ? std::vector<int>(layout.blocks.size(), -1) : FloatsBeside(layout);
  for (size_t i = 0; i < layout.blocks.size(); ++i) {
    const Block& b = layout.blocks[i];
    if (floats[i] >= 0) continue;  // written with the paragraph it stands beside
    // Only the first block written on the page carries the break; blocks skipped as floats do not
    // count.
    const bool brk = breakBefore && first;
    first = false;
    if (b.kind == BlockKind::Paragraph) {
      ParaContext ctx;
      ctx.pageBreakBefore = brk;
      if (options_.exact) {
        ctx.frame = &b.box;
        // Each stretch of the paragraph is written in the same frame, and only the first carries
        // the page break.
        const std::vector<Layout::Paragraph> parts = EvenStretches(b.paragraph);
        // The parts of a shaded box go on in one frame.
        const SharedFrame shared = SharedFrameOf(b.paragraph, b.box);
        if (parts.size() > 1 && b.paragraph.shading != kNoFill) ctx.shared = &shared;
        for (const Layout::Paragraph& part : parts) {
          Paragraph(out, part, ctx);
          ctx.pageBreakBefore = false;
        }
        continue;
      }
      ctx.shift = shift;
      // Collects the pictures that float beside this paragraph, skipping image indexes outside the
      // page.
      for (size_t k = 0; k < floats.size(); ++k) {
        const int image = layout.blocks[k].figure.image;
        if (floats[k] == static_cast<int>(i) && image >= 0 &&
            image < static_cast<int>(page.images.size()))
          ctx.beside.push_back(&page.images[image]);
      }
      Paragraph(out, b.paragraph, ctx);
    } else if (b.kind == BlockKind::Table) {
      TableRows(out, b.table, brk);
    } else {
      Picture(out, b.figure, page, brk);
    }
  }
  // A page with no blocks still writes its break, so the blank page is kept.
  if (layout.blocks.empty() && breakBefore)
    out += "\\pard\\plain\\pagebb\\sb0\\sa0\\sl-20\\slmult0{\\fs2 }\\par\n";
  // Frames anchor to the paragraph after them: one on the same page keeps
  // them there, not on the page the next break starts.
  if (options_.exact) out += "\\pard\\plain\\sb0\\sa0\\sl-20\\slmult0{\\fs2 }\\par\n";
}

int RtfWriter::Finish(const std::string& path) {
  // The last section's properties are inserted only here, so Finish must come after every AddPage.
  if (started_) CloseSection();
  const std::vector<int> levels = headings_.Resolve();
  ReplaceMarkers(body_, "\x01", "\x02", [&](int k) {
    // A marker index outside the resolved levels counts as level 1, and level 0 takes the Title
    // style. Example: index 2 with level 3 becomes \s3\outlinelevel2.
    const int level = k >= 0 && k < static_cast<int>(levels.size()) ? levels[k] : 1;
    return level == 0
               ? std::string("\\s10")
               : "\\s" + std::to_string(level) + "\\outlinelevel" + std::to_string(level - 1);
  });
  std::string head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
  // A document without text still gets one font, so font 0 exists.
  if (fonts_.empty()) FontIndex("Times New Roman");
  for (const auto& [family, index] : fonts_) {
    // Class, character set, pitch and PANOSE let a reader without the family
    // stand in one of the same kind.
    FontEntry entry{family, Model::FontClass::Serif, Model::ClassPanose(Model::FontClass::Serif)};
    for (const FontEntry& e : fontTable_.Entries())
      if (e.family == family) entry = e;
    // Indexed by the class's enum value; monospace families get fixed pitch (\fprq1) and all
    // others variable pitch (\fprq2).
    static const char* const kKinds[] = {"\\froman", "\\fswiss", "\\fmodern", "\\ftech"};
    head += "{\\f" + std::to_string(index) + kKinds[static_cast<int>(entry.fontClass)] +
            "\\fcharset" + std::to_string(CharsetOf(entry)) + "\\fprq" +
            (entry.fontClass == Model::FontClass::Monospace ? "1" : "2") + "{\\*\\panose " +
            entry.panose + "}";
    AppendEscaped(head, FontFamilyName(family));
    head += ";}";
  }
  // The leading ';' is the automatic colour at index 0, and the rest follow in index order.
  // Example: 0x336699 gives \red51\green102\blue153.
  head += "}\n{\\colortbl;";
  std::vector<std::uint32_t> byIndex(colors_.size());
  for (const auto& [rgb, index] : colors_) byIndex[index - 1] = rgb;
  for (std::uint32_t rgb : byIndex)
    head += "\\red" + std::to_string(rgb >> 16 & 255) + "\\green" + std::to_string(rgb >> 8 & 255) +
            "\\blue" + std::to_string(rgb & 255) + ";";
  head += "}\n{\\stylesheet{\\s0 Normal;}";
  // Styles 1 to 6 are the heading levels the markers resolve to, with outline levels 0 to 5; s10
  // is the Title style used for level 0.
  for (int level = 1; level <= 6; ++level)
    head += "{\\s" + std::to_string(level) + "\\outlinelevel" + std::to_string(level - 1) +
            "\\sbasedon0\\snext0 heading " + std::to_string(level) + ";}";
  head += "{\\s10\\sbasedon0\\snext0 Title;}}\n{\\info{\\title ";
  AppendEscaped(head, options_.title);
  head += "}}\n";

  // Writes the head, the body and the closing brace of the \rtf1 group in turn. The errno of a
  // failed write is kept before fclose can change it, and a close that fails after good writes is
  // reported too.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return StatusCode::FromErrno(errno);
  bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
  ok = ok && std::fwrite(body_.data(), 1, body_.size(), f) == body_.size();
  ok = ok && std::fputs("}\n", f) >= 0;
  const int error = ok ? 0 : errno;
  if (std::fclose(f) != 0 && ok) return StatusCode::FromErrno(errno);
  return ok ? StatusCode::Success : StatusCode::FromErrno(error);
}

}  // namespace

// Creates the RTF writer behind the DocumentWriter interface; the writer holds its own copy of the
// options.
std::unique_ptr<DocumentWriter> NewRtfWriter(const WriterOptions& options) {
  return std::make_unique<RtfWriter>(options);
}

}  // namespace PdfSdk::Word
