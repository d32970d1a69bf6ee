/*
 * Builds one HTML document from the layout of each page, in the string html_, and writes it to the
 * stream only in End. AddPage writes the head and style sheet on the first call, then one page div
 * whose blocks become paragraphs, list items, headings, tables and images. Heading tags are
 * written with a marker in place of their level, because a level depends on every heading in the
 * document. End places the bookmark anchors at the byte offsets that links_ recorded, replaces the
 * markers and writes everything out. So AddPage may be called any number of times, then End once.
 */
#include "html/HtmlWriter.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "word/WriterCommon.h"

namespace PdfSdk::Html {

using namespace Layout;

namespace {

// Formats with one decimal and drops a trailing ".0": 12.0 gives "12" and 10.5 gives "10.5"; "0.0"
// is longer than two characters, so it becomes "0".
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

// Only the low 24 bits are kept, as six zero-padded lowercase hex digits: 0xFF0000 gives "#ff0000"
// and 0xFFFFFFFF gives "#ffffff"; the buffer of 8 holds '#', six digits and the terminator.
std::string Color(std::uint32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xFFFFFF);
  return buf;
}

// Left and any value not named here give "left".
const char* AlignOf(Align a) {
  switch (a) {
    case Align::Center:
      return "center";
    case Align::Right:
      return "right";
    case Align::Justify:
      return "justify";
    default:
      return "left";
  }
}

// Maps a numbering format to the type attribute of ol; any format not listed gives decimal "1".
const char* OlType(const std::string& format) {
  if (format == "lowerLetter") return "a";
  if (format == "upperLetter") return "A";
  if (format == "lowerRoman") return "i";
  if (format == "upperRoman") return "I";
  return "1";
}

// The runs between tab characters.
std::vector<std::vector<Run>> SplitAtTabs(const std::vector<Run>& runs) {
  // Starts with one empty piece, so N tabs give N+1 pieces. Runs "1.\tIntro\t5" give {"1."},
  // {"Intro"}, {"5"}. Empty text between tabs adds no run, so two tabs in a row leave an empty
  // piece.
  std::vector<std::vector<Run>> pieces(1);
  for (const Run& r : runs) {
    size_t from = 0;
    while (true) {
      const size_t tab = r.text.find('\t', from);
      const size_t end = tab == std::string::npos ? r.text.size() : tab;
      if (end > from) {
        // A split part keeps the style of the run it came from.
        Run part = r;
        part.text = r.text.substr(from, end - from);
        pieces.back().push_back(std::move(part));
      }
      if (tab == std::string::npos) break;
      pieces.emplace_back();
      from = tab + 1;
    }
  }
  return pieces;
}

// The names match the .leader classes in the style sheet that AddPage writes; "none" removes the
// dotted border.
const char* LeaderClass(TabLeader leader) {
  switch (leader) {
    case TabLeader::Dot:
      return "dot";
    case TabLeader::MiddleDot:
      return "middot";
    case TabLeader::Hyphen:
      return "hyphen";
    case TabLeader::Underscore:
      return "underscore";
    default:
      return "none";
  }
}

}  // namespace

// Replaces the four characters that would end element text or a double-quoted attribute value. It
// works on the result of Word::CleanText, not on the raw text.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : Word::CleanText(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Nothing is written here; the head waits for the first AddPage or for End.
HtmlWriter::HtmlWriter(std::FILE* out, std::string title, ImageSaver saveImage)
    : out_(out), saveImage_(std::move(saveImage)), title_(std::move(title)) {}

// Only appends; the offsets that links_ records into html_ stay valid only while html_ grows at
// its end.
void HtmlWriter::Write(const std::string& text) { html_ += text; }

// Closes the innermost list first until depth lists remain; depth 0 closes all of them, and a
// depth at or above the open count does nothing.
void HtmlWriter::CloseLists(size_t depth) {
  while (lists_.size() > depth) {
    Write(lists_.back() == ListKind::Bullet ? "</ul>\n" : "</ol>\n");
    lists_.pop_back();
  }
}

// The run's family, an East Asian one for East Asian text in a Latin family,
// and the generic family of its class, so a browser without them keeps the
// kind of face (monospaced text stays monospaced).
std::string HtmlWriter::FontList(const TextStyle& style, const std::string& text) {
  std::string list;
  auto add = [&](const std::string& family) {
    const std::string safe = Word::FontFamilyName(family);
    // Skips empty names and names already in the list, for example when the East Asian family
    // matches the run's own family.
    if (safe.empty() || list.find("'" + safe + "'") != std::string::npos) return;
    list += (list.empty() ? "'" : ",'") + safe + "'";
  };
  add(style.family);
  const Word::CjkScript script = Word::ScriptOf(text);
  if (script != Word::CjkScript::None) add(fonts_.EastAsian(style.family, style.monospace, script));
  const Word::FontEntry* entry = fonts_.Find(style.family);
  // A monospace run counts as monospace whatever the font table says; a family missing from the
  // table counts as serif.
  const Model::FontClass fontClass = style.monospace    ? Model::FontClass::Monospace
                                     : entry != nullptr ? entry->fontClass
                                                        : Model::FontClass::Serif;
  // Indexed by the FontClass value, so the order must follow that enum; a class that maps to the
  // empty fourth entry adds no generic family.
  static const char* const kGeneric[] = {"serif", "sans-serif", "monospace", ""};
  const std::string generic = kGeneric[static_cast<int>(fontClass)];
  if (!generic.empty()) list += (list.empty() ? "" : ",") + generic;
  return list.empty() ? "serif" : list;
}

void HtmlWriter::Runs(const std::vector<Run>& runs) {
  for (const Run& r : runs) {
    // Each run becomes its own span carrying its full style; adjacent runs with the same style are
    // not merged.
    std::string style = "font-size:" + Num(r.style.size) + "pt";
    style += ";font-family:" + FontList(r.style, r.text);
    if (r.style.bold) style += ";font-weight:bold";
    if (r.style.italic) style += ";font-style:italic";
    // Both flags share one property, for example "text-decoration:underline line-through".
    if (r.style.underline || r.style.strike)
      style += std::string(";text-decoration:") + (r.style.underline ? "underline" : "") +
               (r.style.underline && r.style.strike ? " " : "") +
               (r.style.strike ? "line-through" : "");
    // A colour of 0 adds no color property, so the text inherits the colour of its parent.
    if (r.style.color != 0) style += ";color:" + Color(r.style.color);
    const char* wrap = r.style.valign == VerticalAlign::Super ? "sup"
                       : r.style.valign == VerticalAlign::Sub ? "sub"
                                                              : nullptr;
    if (wrap) Write(std::string("<") + wrap + ">");
    Write("<span style=\"" + style + "\">" + Escape(r.text) + "</span>");
    if (wrap) Write(std::string("</") + wrap + ">");
  }
}

void HtmlWriter::Paragraph(const Layout::Paragraph& p, const char* tag) {
  // A contents entry: its title, a leader line filling the room and the page
  // number at the right, as a row that a browser keeps together.
  const bool entry = !p.tabs.empty() && p.tabs.back().align == TabAlign::Right;
  const std::vector<std::vector<Run>> pieces =
      entry ? SplitAtTabs(p.runs) : std::vector<std::vector<Run>>{};
  // A row needs at least one tab that actually occurs in the text; its last piece is the page
  // number.
  const bool row = pieces.size() >= 2;
  std::string style = std::string("text-align:") + AlignOf(p.align);
  // List items take no left margin or first-line indent here; their nesting in ul or ol gives the
  // indentation.
  if (p.indentLeft > 0 && p.list.kind == ListKind::None)
    style += ";margin-left:" + Num(p.indentLeft) + "pt";
  // Rows get no right margin.
  if (p.indentRight > 0 && !row) style += ";margin-right:" + Num(p.indentRight) + "pt";
  if (p.firstLine != 0 && p.list.kind == ListKind::None)
    style += ";text-indent:" + Num(p.firstLine) + "pt";
  if (p.spaceBefore > 0) style += ";margin-top:" + Num(p.spaceBefore) + "pt";
  if (p.lineStep > 0) style += ";line-height:" + Num(p.lineStep) + "pt";
  if (p.shading != kNoFill) style += ";background:" + Color(p.shading);
  const ParagraphBorders drawn = Word::DrawnBorders(p, nullptr);
  const std::pair<const char*, const BorderLine*> sides[] = {{"top", &drawn.top},
                                                             {"right", &drawn.right},
                                                             {"bottom", &drawn.bottom},
                                                             {"left", &drawn.left}};
  // Each present side adds a solid border of its width and colour, and padding when it has a
  // space.
  for (const auto& [side, line] : sides) {
    if (!line->Present()) continue;
    style +=
        std::string(";border-") + side + ":" + Num(line->width) + "pt solid " + Color(line->color);
    if (line->space > 0) style += std::string(";padding-") + side + ":" + Num(line->space) + "pt";
  }
  Write(std::string("<") + tag + " style=\"" + style + "\">");
  // The link names the target through links_.Name; PlaceBookmarks later puts the anchor with that
  // name in place, or unwraps the link when its target is never placed.
  const std::string link =
      p.linkPage > 0 ? "<a href=\"#" + links_.Name(p.linkPage, p.linkY) + "\">" : "";
  if (row) {
    Write("<span class=\"entry\"><span class=\"title\">" + link);
    // Every piece but the last goes into the title span, the pieces joined by spaces.
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
      // The section number reaches the title's column as the first stop.
      if (i == 0 && pieces.size() > 2 && p.tabs.front().align == TabAlign::Left) {
        // The distance from where the text starts to the first stop: a stop at 36pt with
        // indentLeft 18 and firstLine -18 gives a box at least 36pt wide; a negative width becomes
        // 0.
        const float width = p.tabs.front().position - p.indentLeft - p.firstLine;
        Write("<span style=\"display:inline-block;min-width:" + Num(std::max(0.f, width)) +
              "pt\">");
        Runs(pieces[i]);
        Write("</span>");
        continue;
      }
      if (i > 0) Write(" ");
      Runs(pieces[i]);
    }
    if (!link.empty()) Write("</a>");
    // The leader span sits between the title and the number; its class picks the leader's line
    // style in the style sheet.
    Write(std::string("</span><span class=\"leader ") + LeaderClass(p.tabs.back().leader) +
          "\"></span><span class=\"number\">");
    Runs(pieces.back());
    Write("</span></span>");
  } else {
    // Without a row, the link wraps the whole text of the paragraph.
    Write(link);
    Runs(p.runs);
    if (!link.empty()) Write("</a>");
  }
  Write(std::string("</") + tag + ">\n");
}

void HtmlWriter::Table(const Layout::Table& t) {
  // The ruled class gives every cell a one-pixel black border through the style sheet.
  Write(t.ruled ? "<table class=\"ruled\">\n" : "<table>\n");
  int row = -1;
  for (const Cell& cell : t.cells) {
    // Opens rows up to the cell's row, closing the one before, so the cells must come in row
    // order; a row number that is skipped yields an empty tr.
    while (row < cell.row) {
      if (row >= 0) Write("</tr>\n");
      Write("<tr>");
      ++row;
    }
    std::string attrs;
    if (cell.colSpan > 1) attrs += " colspan=\"" + std::to_string(cell.colSpan) + "\"";
    if (cell.rowSpan > 1) attrs += " rowspan=\"" + std::to_string(cell.rowSpan) + "\"";
    // The width runs between column boundaries in xs, with the end index held to the last
    // boundary: xs {0,100,250,400} with col 1 and colSpan 2 gives 400-100 = 300pt, and a span past
    // the last column stops at 400.
    const float width =
        t.xs[std::min<size_t>(t.xs.size() - 1, cell.col + cell.colSpan)] - t.xs[cell.col];
    attrs += " style=\"width:" + Num(width) + "pt";
    // 0xFFFFFFFF stands for no fill and adds no background.
    if (cell.fill != 0xFFFFFFFF) attrs += ";background:" + Color(cell.fill);
    attrs += "\"";
    Write("<td" + attrs + ">");
    // Cell paragraphs are always written as p, with no list or heading handling.
    for (const Layout::Paragraph& p : cell.paragraphs) Paragraph(p, "p");
    Write("</td>");
  }
  if (row >= 0) Write("</tr>\n");
  Write("</table>\n");
}

void HtmlWriter::Figure(const Layout::Figure& f, const Model::Page& page, float left) {
  // An image index outside the page's images writes nothing.
  if (f.image < 0 || f.image >= static_cast<int>(page.images.size())) return;
  const Model::Image& image = page.images[f.image];
  const std::string href = saveImage_(image);
  // An empty address means the image was not saved, and the figure is left out.
  if (href.empty()) return;
  // The left margin is the image's distance from the page's left margin, held at 0; its width and
  // height come from the box in points.
  Write("<p style=\"margin-left:" + Num(std::max(0.f, image.box.x0 - left)) + "pt\"><img src=\"" +
        Escape(href) + "\" style=\"width:" + Num(image.box.Width()) +
        "pt;height:" + Num(image.box.Height()) + "pt\" alt=\"\"></p>\n");
}

void HtmlWriter::AddPage(const PageLayout& layout, const Model::Page& page) {
  page_ = layout.number;
  // The page's fonts go into fonts_ before any run is written, so FontList can look up their
  // families.
  fonts_.Add(page);
  if (!begun_) {
    Write("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + Escape(title_) +
          "</title>\n<style>\nbody{margin:0;background:#f4f4f4}\n"
          ".page{background:#fff;margin:12pt auto;box-sizing:border-box}\n"
          "p,pre,h1,h2,h3,h4,h5,h6,li{margin:0}\ntable{border-collapse:collapse}\n"
          "td{vertical-align:top;padding:0 3pt}\ntable.ruled td{border:1px solid #000}\n"
          "a[href^=\"#\"]{color:inherit;text-decoration:inherit}\n"
          ".entry{display:flex;align-items:flex-end}\n"
          ".entry>.leader,.entry>.number{text-indent:0;white-space:nowrap}\n"
          ".leader{flex:1 0 1em;margin:0 .3em .3em;border-bottom:1.5px dotted}\n"
          ".leader.middot{margin-bottom:.45em}\n.leader.hyphen{border-bottom-style:dashed}\n"
          ".leader.underscore{border-bottom-style:solid;margin-bottom:.1em}\n"
          ".leader.none{border-bottom:0}\n"
          "</style>\n</head>\n<body>\n");
    begun_ = true;
  }
  // The margins become the div's padding; box-sizing in the style sheet keeps them inside the page
  // width.
  const Word::Margins m = Word::MarginsOf(layout);
  Write("<div class=\"page\" style=\"width:" + Num(layout.width) + "pt;padding:" + Num(m.top) +
        "pt " + Num(m.right) + "pt " + Num(m.bottom) + "pt " + Num(m.left) + "pt\">\n");
  for (const Block& b : layout.blocks) {
    // Any block that is not a list item closes every open list, so only consecutive list items
    // share a list.
    if (b.kind != BlockKind::Paragraph || b.paragraph.list.kind == ListKind::None) CloseLists(0);
    // Where the page's paragraphs start, for the anchors of contents links.
    if (b.kind == BlockKind::Paragraph && b.paragraph.list.kind == ListKind::None)
      links_.Paragraph(html_.size(), page_, b.box.y1);
    if (b.kind == BlockKind::Table) {
      Table(b.table);
    } else if (b.kind == BlockKind::Figure) {
      Figure(b.figure, page, m.left);
    } else if (b.paragraph.list.kind != ListKind::None) {
      const ListInfo& li = b.paragraph.list;
      // Level 0 needs one open list, level 1 needs two, and so on.
      const size_t depth = static_cast<size_t>(li.level) + 1;
      CloseLists(depth);
      // At the same depth, a list of the other kind (bullets after numbers) is closed and
      // reopened.
      if (lists_.size() == depth && lists_.back() != li.kind) CloseLists(depth - 1);
      // Opens every missing level with this item's kind and start value: a level 2 numbered item
      // with no list open opens three ol elements, each with the item's start.
      while (lists_.size() < depth) {
        if (li.kind == ListKind::Bullet) {
          Write("<ul>\n");
        } else {
          Write("<ol type=\"" + std::string(OlType(li.numFormat)) + "\" start=\"" +
                std::to_string(li.value) + "\">\n");
        }
        lists_.push_back(li.kind);
      }
      // Recorded after the list openings, so the first '>' that PlaceBookmarks finds from here
      // closes the li tag, not the ul or ol tag.
      links_.Paragraph(html_.size(), page_, b.box.y1);
      Paragraph(b.paragraph, "li");
    } else if (b.paragraph.headingLevel > 0) {
      // "h" and a marker of the heading's class (text holds no control
      // characters), resolved at the end.
      const int k = headings_.Register(b.paragraph.headingSize, b.paragraph.headingBold, page_);
      // For class 3 the tag is "h\x013\x02"; End replaces the digits between the markers with the
      // level.
      const std::string tag = "h\x01" + std::to_string(k) + "\x02";
      Paragraph(b.paragraph, tag.c_str());
    } else {
      // Paragraphs marked preformatted become pre and keep their spacing.
      Paragraph(b.paragraph, b.paragraph.preformatted ? "pre" : "p");
    }
  }
  // Lists are closed at the end of each page, so none spans two page divs.
  CloseLists(0);
  Write("</div>\n");
}

// An anchor at the start of the paragraph each target lands in; links to
// pages that were not written become their text.
void HtmlWriter::PlaceBookmarks() {
  std::vector<Word::TextEdit> edits;
  std::set<std::string> nowhere;
  for (const Word::LinkTargets::Placed& t : links_.Resolve()) {
    // A target with no offset goes to nowhere. Otherwise the anchor goes right after the first '>'
    // from the paragraph's start, inside its opening tag.
    const size_t tagEnd = t.offset == std::string::npos ? t.offset : html_.find('>', t.offset);
    if (tagEnd == std::string::npos)
      nowhere.insert(t.name);
    else
      edits.push_back({tagEnd + 1, 0, "<a id=\"" + t.name + "\"></a>"});
  }
  // Anchor insertions are gathered in edits and applied in one pass by ApplyEdits once unwrapping
  // is done.
  Word::Unwrap(html_, 0, "<a href=\"#", "</a>", nowhere, edits);
  Word::ApplyEdits(html_, std::move(edits));
}

void HtmlWriter::End() {
  // With no pages added, only a bare head without the style sheet is written.
  if (!begun_) {
    Write("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + Escape(title_) +
          "</title>\n</head>\n<body>\n");
  }
  Write("</body>\n</html>\n");
  // Must come before the markers are replaced, because that changes the length of html_ and would
  // move the offsets the bookmarks use.
  PlaceBookmarks();
  // The title is h1; headings follow one level below it.
  const std::vector<int> levels = headings_.Resolve();
  // If any class resolved to level 0, every level shifts by one: levels {0,1,2} give h1, h2 and
  // h3, and {1,2} give h1 and h2.
  const int shift = std::find(levels.begin(), levels.end(), 0) != levels.end() ? 1 : 0;
  Word::ReplaceMarkers(html_, "\x01", "\x02", [&](int k) {
    // A class outside the resolved list counts as level 1; min holds the result to h6.
    const int level = k >= 0 && k < static_cast<int>(levels.size()) ? levels[k] : 1;
    return std::to_string(std::min(6, level + shift));
  });
  // The whole document reaches the stream in this one write.
  std::fwrite(html_.data(), 1, html_.size(), out_);
  html_.clear();
}

}  // namespace PdfSdk::Html
