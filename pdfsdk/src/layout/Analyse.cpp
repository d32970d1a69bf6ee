/*
 * Turns a page's positioned text, images and drawings into blocks in reading order. Prepare builds
 * a page's lines and records the folded text of its margin-zone lines, so Analyse can compare a
 * page with its neighbours' lists to spot running headers and footers. Analyse then separates
 * header, footer and body, and finds listings, tables, figures and backgrounds. It orders them for
 * reading and builds paragraph, table and figure blocks, each with its indent region. Finally it
 * adds list levels, links, shading and rules. DocumentStats carries character counts across calls,
 * so the body size reflects every page analysed so far.
 */
#include "layout/Analyse.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "layout/CodeFrames.h"
#include "layout/EntryLinks.h"
#include "layout/Figures.h"
#include "layout/Leaders.h"
#include "layout/Listings.h"
#include "layout/Paragraphs.h"
#include "layout/ReadingOrder.h"
#include "layout/Rules.h"
#include "layout/Running.h"
#include "layout/Shading.h"
#include "layout/Tables.h"

namespace PdfSdk::Layout {
namespace {

// On a 792-point page, the top zone holds lines ending above 87.1 points and the bottom zone holds
// lines starting below 704.9.
constexpr float kMarginZone = 0.11f;  // share of the page height at top and bottom

// Leading and trailing spaces are dropped, each run of spaces becomes one, letters are lowercased,
// and each run of digits becomes one '#', so "Page 12 of 30" folds to "page # of #".
std::string Fold(const std::string& text) {
  std::string out;
  bool blank = false;
  for (unsigned char c : text) {
    if (c == ' ') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ', blank = false;
    if (std::isdigit(c)) {
      if (out.empty() || out.back() != '#') out += '#';
      continue;
    }
    out += static_cast<char>(std::tolower(c));
  }
  return out;
}

bool IsPageNumber(const std::string& folded) {
  static const char* const kForms[] = {"#",     "- # -", "-#-",   "page #", "page # of #", "# of #",
                                       "# / #", "#/#",   "— # —", "[#]",    "(#)"};
  for (const char* form : kForms)
    if (folded == form) return true;
  // Failing those forms, a run of up to five lowercase roman letters such as "xiv" counts, since
  // folding has already lowered the case.
  return !folded.empty() && folded.size() <= 5 &&
         folded.find_first_not_of("ivxlc") == std::string::npos;
}

bool Matches(const MarginLine& m, const std::vector<MarginLine>* others) {
  if (others == nullptr) return false;
  for (const MarginLine& o : *others)
    if (o.top == m.top && std::fabs(o.baseline - m.baseline) < 4.f && o.text == m.text) return true;
  return false;
}

std::vector<const Line*> Pointers(const std::vector<Line>& lines) {
  std::vector<const Line*> out;
  for (const Line& l : lines) out.push_back(&l);
  // Header and footer lines are ordered top to bottom, then left to right, before paragraphs are
  // built from them.
  std::sort(out.begin(), out.end(), [](const Line* a, const Line* b) {
    return a->baseline != b->baseline ? a->baseline < b->baseline : a->box.x0 < b->box.x0;
  });
  return out;
}

Table MakeTable(const TableGrid& grid, const Model::Page& page, float bodySize) {
  Table t;
  t.xs = grid.xs;
  t.ys = grid.ys;
  t.ruled = grid.ruled;
  t.headingRows = grid.headingRows;
  for (const CellArea& area : grid.cells) {
    Cell cell;
    cell.row = area.row;
    cell.col = area.col;
    cell.rowSpan = area.rowSpan;
    cell.colSpan = area.colSpan;
    cell.fill = area.fill;
    cell.borders = area.borders;
    // A cell's box runs from its first grid line to the line just past its span, so row 1, column
    // 2 with colSpan 2 spans xs[2] to xs[4].
    cell.box = {grid.xs[area.col], grid.ys[area.row], grid.xs[area.col + area.colSpan],
                grid.ys[area.row + area.rowSpan]};
    Region region{cell.box.x0, cell.box.x1, bodySize, true};
    // In an unruled table the region narrows to the extent of the cell's lines, so indents count
    // from the text rather than from the column lines.
    if (!grid.ruled && !area.lines.empty()) {
      region.x0 = area.lines.front().box.x0;
      region.x1 = area.lines.front().box.x1;
      for (const Line& l : area.lines)
        region.x0 = std::min(region.x0, l.box.x0), region.x1 = std::max(region.x1, l.box.x1);
    }
    std::vector<const Line*> lines;
    for (const Line& l : area.lines) lines.push_back(&l);
    cell.paragraphs = BuildParagraphs(lines, region, page);
    if (area.align)
      for (Paragraph& p : cell.paragraphs) p.align = *area.align;
    t.cells.push_back(std::move(cell));
  }
  return t;
}

// Nesting of consecutive list items from where their markers stand.
void AssignListLevels(std::vector<Block>& blocks) {
  std::vector<float> stack;
  for (Block& b : blocks) {
    if (b.kind != BlockKind::Paragraph || b.paragraph.list.kind == ListKind::None) {
      // A non-list paragraph indented by at least a point keeps the nesting, as text continuing an
      // item; any other block resets it.
      if (b.kind != BlockKind::Paragraph || b.paragraph.indentLeft < 1) stack.clear();
      continue;
    }
    ListInfo& li = b.paragraph.list;
    while (!stack.empty() && li.markerX < stack.back() - 4.f) stack.pop_back();
    // Markers within 4 points of each other count as one level. Markers at 72, 90 and 72 give
    // levels 0, 1 and 0, and the level is capped at 8.
    if (stack.empty() || li.markerX > stack.back() + 4.f) stack.push_back(li.markerX);
    li.level = std::min(8, static_cast<int>(stack.size()) - 1);
  }
}

}  // namespace

PreparedPage Prepare(Model::Page page) {
  PreparedPage out;
  out.lines = BuildLines(page);
  out.page = std::move(page);
  const float h = out.page.height;
  for (const Line& l : out.lines) {
    const bool top = l.box.y1 < kMarginZone * h;
    const bool bottom = l.box.y0 > (1 - kMarginZone) * h;
    if (top || bottom) out.margins.push_back({top, l.baseline, Fold(l.Text())});
  }
  return out;
}

void DocumentStats::Add(const std::vector<Line>& lines) {
  // Sizes are keyed in tenths of a point and weighted by characters, so each character of
  // 10.5-point text counts under 105.
  for (const Line& l : lines) counts_[static_cast<int>(std::lround(l.size * 10))] += l.chars.size();
}

float DocumentStats::BodySize() const {
  int best = 100;
  // Starting below zero lets any entry win; with no counts at all, the body size is 10 points.
  long count = -1;
  for (const auto& [size, n] : counts_)
    if (n > count) best = size, count = n;
  return best / 10.f;
}

PageLayout Analyse(PreparedPage& prepared, const std::vector<MarginLine>* prev,
                   const std::vector<MarginLine>* next, DocumentStats& stats,
                   const AnalyseOptions& options, const std::vector<float>& openColumns) {
  const Model::Page& page = prepared.page;
  PageLayout layout;
  layout.number = page.number;
  layout.width = page.width;
  layout.height = page.height;

  // Running header and footer: lines of the margin zones that the pages
  // around repeat, and page numbers standing on their own (a number beside
  // body text on its baseline, as a contents entry's, is not one).
  std::vector<Line> body, header, footer;
  std::vector<Rect> text;  // every line, for telling rules from underlines
  const float h = page.height;
  enum class Kind { Body, Repeated, Number };
  // Kinds are decided in a separate pass before any line is moved, because the second pass moves
  // lines out of prepared.lines.
  std::vector<Kind> kinds;
  for (const Line& l : prepared.lines) {
    text.push_back(l.box);
    const bool top = l.box.y1 < kMarginZone * h;
    const bool bottom = l.box.y0 > (1 - kMarginZone) * h;
    Kind kind = Kind::Body;
    if (top || bottom) {
      const MarginLine m{top, l.baseline, Fold(l.Text())};
      if (Matches(m, prev) || Matches(m, next))
        kind = Kind::Repeated;
      else if (IsPageNumber(m.text))
        kind = Kind::Number;
    }
    kinds.push_back(kind);
  }
  for (size_t i = 0; i < prepared.lines.size(); ++i) {
    Line& l = prepared.lines[i];
    bool running = kinds[i] != Kind::Body;
    // A lone number stays running only if no body line shares its baseline within 0.3 times its
    // size, which is 3 points for 10-point text.
    if (kinds[i] == Kind::Number)
      for (size_t k = 0; k < prepared.lines.size() && running; ++k)
        running = k == i || kinds[k] != Kind::Body ||
                  std::fabs(prepared.lines[k].baseline - l.baseline) > 0.3f * l.size;
    if (running)
      (l.box.y1 < kMarginZone * h ? header : footer).push_back(std::move(l));
    else
      body.push_back(std::move(l));
  }
  prepared.lines.clear();
  JoinLeaderLines(body, page);
  // The body size is read after this page's lines are counted.
  stats.Add(body);
  const float bodySize = stats.BodySize();

  // Code in a box is a listing before anything else: never a table.
  std::vector<ShadedBox> boxes = FindShadedBoxes(page, body);
  for (ShadedBox& frame : FindCodeFrames(page, body)) boxes.push_back(frame);
  std::vector<Rect> codeBoxes;
  for (const ShadedBox& b : boxes) {
    bool code = true;
    // A box is a code box when every body line that InBox places in it is a code line; a box
    // holding no lines counts too.
    for (const Line& l : body) code = code && (!InBox(b, l.box) || CodeBoxLine(l));
    if (code) codeBoxes.push_back(b.box);
  }
  std::vector<Listing> listings;
  if (!codeBoxes.empty()) listings = FindListings(page, body, bodySize, codeBoxes);
  std::vector<TableGrid> grids = FindTables(page, body, openColumns).tables;
  std::vector<Rect> tableBoxes;
  for (const TableGrid& g : grids) tableBoxes.push_back(g.Box());
  MarkRuledText(page, tableBoxes, body);
  // Boxes behind text are shading, even where their text left as a listing.
  std::vector<Rect> notFigures = tableBoxes;
  for (const ShadedBox& b : boxes) notFigures.push_back(b.box);
  const std::vector<DrawnArea> drawn =
      FindDrawnFigures(page, notFigures, body, !options.figureText);
  for (Listing& l : FindListings(page, body, bodySize)) listings.push_back(std::move(l));

  std::vector<FlowItem> items;
  for (size_t i = 0; i < body.size(); ++i) items.push_back({FlowItem::Kind::Line, i, body[i].box});
  for (size_t i = 0; i < grids.size(); ++i)
    items.push_back({FlowItem::Kind::Table, i, grids[i].Box()});
  for (size_t i = 0; i < listings.size(); ++i)
    items.push_back({FlowItem::Kind::Listing, i, listings[i].paragraph.box});
  std::vector<Figure> figures;
  std::vector<Rect> figureBoxes;
  std::vector<bool> shown(page.images.size(), false);  // inside a drawn figure's picture
  for (const DrawnArea& area : drawn) {
    Figure f;
    f.drawn = true;
    for (int k : area.images) shown[k] = true;
    items.push_back({FlowItem::Kind::Figure, figures.size(), area.box});
    figures.push_back(f);
    figureBoxes.push_back(area.box);
  }
  for (size_t i = 0; i < page.images.size(); ++i) {
    if (shown[i]) continue;
    const Rect& box = page.images[i].box;
    Figure f;
    f.image = static_cast<int>(i);
    // An image covering more than 40% of the page, with the centre of a body line inside it, is a
    // background. It stays in figures and figureBoxes but leaves the flow.
    if (box.Width() * box.Height() > 0.4f * page.width * page.height)
      for (const Line& l : body)
        if (l.box.CenterX() > box.x0 && l.box.CenterX() < box.x1 && l.box.CenterY() > box.y0 &&
            l.box.CenterY() < box.y1) {
          f.background = true;
          break;
        }
    if (!f.background) items.push_back({FlowItem::Kind::Figure, figures.size(), box});
    figures.push_back(f);
    figureBoxes.push_back(box);
  }
  Rect content;
  for (const FlowItem& it : items) content.Include(it.box);
  // With nothing on the page, the content area falls back to a 72-point inset from each edge.
  if (content.Empty()) content = {72, 72, page.width - 72, page.height - 72};
  layout.content = content;
  OrderForReading(items, content.x0, content.x1);

  // Background images first, so writers can put them behind the text.
  std::vector<Region> regions;  // per block: the region its indents count from
  for (size_t i = 0; i < figures.size(); ++i) {
    if (!figures[i].background) continue;
    Block b;
    b.kind = BlockKind::Figure;
    b.figure = figures[i];
    b.box = figureBoxes[i];
    layout.blocks.push_back(std::move(b));
    regions.push_back({content.x0, content.x1, bodySize, false});
  }
  bool flowing = false;  // a block of the flow was placed already
  Region region{content.x0, content.x1, bodySize, false};
  auto place = [&](Block&& b) {
    const Block* last = flowing ? &layout.blocks.back() : nullptr;
    // Example: a 10-point paragraph starting 18 points below the previous block gets 18 - 3 = 15
    // points of space before it, clamped to 0..72. Background blocks are never taken as the
    // previous block.
    if (last != nullptr && b.kind == BlockKind::Paragraph && b.box.y0 > last->box.y1) {
      const float size = b.paragraph.MainSize();
      b.paragraph.spaceBefore =
          std::min(72.f, std::max(0.f, b.box.y0 - last->box.y1 - 0.3f * size));
    }
    layout.blocks.push_back(std::move(b));
    regions.push_back(region);
    flowing = true;
  };
  for (size_t i = 0; i < items.size();) {
    const FlowItem& it = items[i];
    if (it.kind == FlowItem::Kind::Line) {
      std::vector<const Line*> run;
      size_t j = i;
      // Consecutive lines of the same section and column form one run, so a built paragraph never
      // spans two columns.
      while (j < items.size() && items[j].kind == FlowItem::Kind::Line &&
             items[j].section == it.section && items[j].column == it.column)
        run.push_back(&body[items[j++].index]);
      region = {it.regionX0, it.regionX1, bodySize, false};
      std::vector<Paragraph> paragraphs = BuildParagraphs(run, region, page);
      // A paragraph that runs on from the foot of the previous column.
      if (!paragraphs.empty() && !layout.blocks.empty() &&
          layout.blocks.back().kind == BlockKind::Paragraph &&
          Continues(layout.blocks.back().paragraph, paragraphs.front())) {
        ContinueParagraph(layout.blocks.back().paragraph, paragraphs.front());
        paragraphs.erase(paragraphs.begin());
      }
      for (Paragraph& p : paragraphs) {
        Block b;
        b.kind = BlockKind::Paragraph;
        b.box = p.box;
        b.paragraph = std::move(p);
        place(std::move(b));
      }
      i = j;
      continue;
    }
    Block b;
    b.box = it.box;
    region = {it.regionX0, it.regionX1, bodySize, false};
    if (it.kind == FlowItem::Kind::Listing) {
      b.kind = BlockKind::Paragraph;
      b.paragraph = std::move(listings[it.index].paragraph);
      // A listing's indent counts from the left edge of its region.
      b.paragraph.indentLeft = std::max(0.f, it.box.x0 - it.regionX0);
    } else if (it.kind == FlowItem::Kind::Table) {
      b.kind = BlockKind::Table;
      b.table = MakeTable(grids[it.index], page, bodySize);
    } else {
      b.kind = BlockKind::Figure;
      b.figure = figures[it.index];
    }
    place(std::move(b));
    ++i;
  }
  AssignListLevels(layout.blocks);
  LinkEntries(layout.blocks, page.links);
  ShadeBlocks(boxes, regions, layout.blocks);

  // Header and footer paragraphs count their indents from the content edges, with the same flag
  // set as for table cells.
  const Region margins{content.x0, content.x1, bodySize, true};
  header = SplitRunningPieces(std::move(header), page);
  footer = SplitRunningPieces(std::move(footer), page);
  layout.header = BuildParagraphs(Pointers(header), margins, page);
  layout.footer = BuildParagraphs(Pointers(footer), margins, page);
  MarkPageNumbers(layout.header, layout);
  MarkPageNumbers(layout.footer, layout);

  // Rules are searched outside tables, figures (backgrounds included) and shaded boxes, and are
  // then placed against the block regions.
  std::vector<Rect> taken = tableBoxes;
  taken.insert(taken.end(), figureBoxes.begin(), figureBoxes.end());
  for (const ShadedBox& b : boxes) taken.push_back(b.box);
  PlaceRules(FindRules(page, taken, text), regions, layout);
  return layout;
}

}  // namespace PdfSdk::Layout
