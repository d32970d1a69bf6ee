#include "slides/SlideTable.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "layout/Tables.h"
#include "slides/SlideText.h"

namespace PdfSdk::Slides {
namespace {

using Layout::Table;

// A straight rule the page drew: a stroked line, a side of a stroked
// rectangle or a thin filled rectangle.
struct Segment {
  bool horizontal = true;
  float pos = 0, from = 0, to = 0;
  float width = 1;
  std::uint32_t color = 0;
  std::size_t shape = 0;
};

struct Border {
  float width = 0;
  std::uint32_t color = 0;
};

constexpr float kMaxRule = 3.f;
constexpr float kDefaultRule = 0.75f;

void Collect(const Shape& s, std::size_t index, std::vector<Segment>& out) {
  const Model::Rect& b = s.box;
  if (s.geometry == Shape::Geometry::Line) {
    if (b.Height() < 1.f)
      out.push_back({true, b.CenterY(), b.x0, b.x1, s.lineWidth, s.lineColor, index});
    if (b.Width() < 1.f)
      out.push_back({false, b.CenterX(), b.y0, b.y1, s.lineWidth, s.lineColor, index});
    return;
  }
  if (s.geometry != Shape::Geometry::Rect) return;
  if (s.filled && b.Height() <= kMaxRule && b.Width() > b.Height())
    out.push_back({true, b.CenterY(), b.x0, b.x1, b.Height(), s.fillColor, index});
  else if (s.filled && b.Width() <= kMaxRule && b.Height() > b.Width())
    out.push_back({false, b.CenterX(), b.y0, b.y1, b.Width(), s.fillColor, index});
  else if (s.stroked && !s.filled) {
    for (float y : {b.y0, b.y1})
      out.push_back({true, y, b.x0, b.x1, s.lineWidth, s.lineColor, index});
    for (float x : {b.x0, b.x1})
      out.push_back({false, x, b.y0, b.y1, s.lineWidth, s.lineColor, index});
  }
}

// The rule along an edge of a grid cell, if the page drew one; the shapes
// that make it are marked used.
std::optional<Border> Along(const std::vector<Segment>& segments, bool horizontal, float pos,
                            float from, float to, std::vector<bool>& used) {
  for (const Segment& s : segments) {
    if (s.horizontal != horizontal || std::fabs(s.pos - pos) > std::max(2.5f, s.width)) continue;
    const float overlap = std::min(to, s.to) - std::max(from, s.from);
    if (overlap < 0.6f * (to - from)) continue;
    used[s.shape] = true;
    return Border{s.width, s.color};
  }
  return std::nullopt;
}

// A rule along an edge the finder says is drawn: as the page drew it, else
// like the table's other rules.
std::optional<Border> EdgeLine(bool drawn, const std::vector<Segment>& segments, bool horizontal,
                               float pos, float from, float to, std::vector<bool>& used) {
  if (!drawn) return std::nullopt;
  if (auto found = Along(segments, horizontal, pos, from, to, used)) return found;
  if (!segments.empty()) return Border{segments.front().width, segments.front().color};
  return Border{kDefaultRule, 0};
}

void Line(xml_node tcpr, const char* side, const std::optional<Border>& border,
          const Placement& at) {
  xml_node ln = Add(tcpr, side);
  if (!border) {
    ln.append_attribute("w") = 0;
    Add(ln, "a:noFill");
    return;
  }
  ln.append_attribute("w") = Emu(at.Len(border->width));
  SolidFill(ln, border->color);
}

struct Margins {
  float left = 0, right = 0;
};

// The cell's margins left and right, from where its text stood and how it
// is aligned: text set to the right keeps its distance from the right edge,
// centred text its centre, text set from the left its distance from the
// left edge. The other side keeps all the room it can for text that a
// presentation program sets wider, so it does not wrap: a line that fitted
// its cell to the point wraps on a rounding.
Margins SideMargins(const Layout::Cell& cell) {
  float left = cell.box.x1, right = cell.box.x0;
  for (const Layout::Paragraph& p : cell.paragraphs)
    for (const Layout::SourceLine& l : p.lines) {
      left = std::min(left, l.box.x0);
      right = std::max(right, l.box.x1);
    }
  if (right <= left) return {};
  const float half = cell.box.Width() / 2;
  const float gapL = std::clamp(left - cell.box.x0, 0.f, half);
  const float gapR = std::clamp(cell.box.x1 - right, 0.f, half);
  Layout::Align align = cell.paragraphs.front().align;
  for (const Layout::Paragraph& p : cell.paragraphs)
    if (p.align != align) align = Layout::Align::Left;
  switch (align) {
    case Layout::Align::Right:
      return {0, gapR};
    case Layout::Align::Center: {
      const float room = std::min(gapL, gapR) / 2;
      return {gapL - room, gapR - room};
    }
    default:
      return {gapL, 0};
  }
}

}  // namespace

bool AsFrame(const Table& t) {
  // A box around one block of text is a shape with a text box on a slide.
  if (t.Rows() * t.Columns() < 2) return false;
  if (t.ruled) return true;
  return std::any_of(t.cells.begin(), t.cells.end(),
                     [](const Layout::Cell& c) { return c.borders != 0 || c.fill != 0xFFFFFFFF; });
}

void AddTable(xml_node tree, const Table& t, PageDrawing& drawing, const Placement& at, int id,
              FaceWidths* widths) {
  const int rows = t.Rows(), cols = t.Columns();
  if (rows < 1 || cols < 1) return;
  const Model::Rect box{t.xs.front(), t.ys.front(), t.xs.back(), t.ys.back()};

  // Rules and shading drawn inside the table become its borders and fills.
  const std::vector<std::size_t> inside = drawing.ShapesInside(
      {box.x0 - kMaxRule, box.y0 - kMaxRule, box.x1 + kMaxRule, box.y1 + kMaxRule});
  std::vector<Segment> segments;
  for (std::size_t i : inside) Collect(drawing.Shapes()[i], i, segments);
  std::vector<bool> used(drawing.Shapes().size(), false);

  std::vector<int> owner(static_cast<std::size_t>(rows * cols), -1);
  for (std::size_t i = 0; i < t.cells.size(); ++i) {
    const Layout::Cell& cell = t.cells[i];
    for (int r = cell.row; r < std::min(rows, cell.row + cell.rowSpan); ++r)
      for (int c = cell.col; c < std::min(cols, cell.col + cell.colSpan); ++c)
        owner[r * cols + c] = static_cast<int>(i);
  }

  xml_node frame = Add(tree, "p:graphicFrame");
  xml_node nv = NonVisual(frame, "p:nvGraphicFramePr", id, "Table " + std::to_string(id));
  Add(Add(nv, "p:cNvGraphicFramePr"), "a:graphicFrameLocks").append_attribute("noGrp") = 1;
  Add(nv, "p:nvPr");
  Transform(frame, box, at, "p:xfrm");
  xml_node data = Add(Add(frame, "a:graphic"), "a:graphicData");
  data.append_attribute("uri") = "http://schemas.openxmlformats.org/drawingml/2006/table";
  xml_node tbl = Add(data, "a:tbl");
  xml_node tblPr = Add(tbl, "a:tblPr");
  if (t.headingRows > 0) tblPr.append_attribute("firstRow") = 1;
  Add(tblPr, "a:tableStyleId").text().set(kPlainTableStyle);
  xml_node grid = Add(tbl, "a:tblGrid");
  for (int c = 0; c < cols; ++c)
    Add(grid, "a:gridCol").append_attribute("w") = Emu(at.Len(t.xs[c + 1] - t.xs[c]));

  for (int r = 0; r < rows; ++r) {
    xml_node tr = Add(tbl, "a:tr");
    tr.append_attribute("h") = Emu(at.Len(t.ys[r + 1] - t.ys[r]));
    for (int c = 0; c < cols; ++c) {
      const int index = owner[r * cols + c];
      const Layout::Cell* cell = index >= 0 ? &t.cells[index] : nullptr;
      xml_node tc = Add(tr, "a:tc");
      const bool anchor = cell != nullptr && cell->row == r && cell->col == c;
      if (anchor && cell->colSpan > 1) tc.append_attribute("gridSpan") = cell->colSpan;
      if (anchor && cell->rowSpan > 1) tc.append_attribute("rowSpan") = cell->rowSpan;
      if (cell != nullptr && cell->col < c) tc.append_attribute("hMerge") = 1;
      if (cell != nullptr && cell->row < r) tc.append_attribute("vMerge") = 1;
      xml_node body = Add(tc, "a:txBody");
      xml_node tcpr;
      if (anchor) {
        // Faded cell text keeps its transparency, as text boxes do.
        const float opacity = cell->paragraphs.empty() || cell->paragraphs.front().lines.empty()
                                  ? 1.f
                                  : drawing.TextOpacity(cell->paragraphs.front().lines.front().box);
        AddParagraphs(body, cell->paragraphs, at, {opacity, widths});
        float size = 0, step = 0;
        if (!cell->paragraphs.empty()) {
          size = cell->paragraphs.front().MainSize();
          step = cell->paragraphs.front().lineStep > 0 ? cell->paragraphs.front().lineStep
                                                       : 1.2f * size;
        }
        const float baseline = FirstBaseline(cell->paragraphs);
        const float top = baseline > 0 ? baseline - BaselineDrop(size, step) - cell->box.y0 : 0;
        const Margins side = SideMargins(*cell);
        tcpr = Add(tc, "a:tcPr");
        tcpr.append_attribute("marL") = Emu(at.Len(side.left));
        tcpr.append_attribute("marR") = Emu(at.Len(side.right));
        tcpr.append_attribute("marT") = Emu(at.Len(std::clamp(top, 0.f, cell->box.Height() / 2)));
        tcpr.append_attribute("marB") = 0;
      } else {
        AddParagraphs(body, {}, at);
        tcpr = Add(tc, "a:tcPr");
      }
      const float x0 = t.xs[c], x1 = t.xs[c + 1], y0 = t.ys[r], y1 = t.ys[r + 1];
      // An edge is drawn when the cell on either side of it says so; the
      // inside of a merged cell has none.
      auto drawn = [&](int dr, int dc, std::uint8_t mine, std::uint8_t theirs) {
        if (cell == nullptr) return false;
        const int nr = r + dr, nc = c + dc;
        const bool inRange = nr >= 0 && nr < rows && nc >= 0 && nc < cols;
        const int other = inRange ? owner[nr * cols + nc] : -1;
        if (other == index) return false;
        return (cell->borders & mine) != 0 ||
               (other >= 0 && (t.cells[other].borders & theirs) != 0);
      };
      using Layout::kBorderBottom, Layout::kBorderLeft, Layout::kBorderRight, Layout::kBorderTop;
      Line(tcpr, "a:lnL",
           EdgeLine(drawn(0, -1, kBorderLeft, kBorderRight), segments, false, x0, y0, y1, used),
           at);
      Line(tcpr, "a:lnR",
           EdgeLine(drawn(0, 1, kBorderRight, kBorderLeft), segments, false, x1, y0, y1, used), at);
      Line(tcpr, "a:lnT",
           EdgeLine(drawn(-1, 0, kBorderTop, kBorderBottom), segments, true, y0, x0, x1, used), at);
      Line(tcpr, "a:lnB",
           EdgeLine(drawn(1, 0, kBorderBottom, kBorderTop), segments, true, y1, x0, x1, used), at);
      // Shading: a filled rectangle over most of the cell, else the layout's.
      std::uint32_t fill = cell != nullptr ? cell->fill : 0xFFFFFFFF;
      for (std::size_t i : inside) {
        const Shape& s = drawing.Shapes()[i];
        if (!s.filled || !s.gradient.empty() || s.geometry != Shape::Geometry::Rect ||
            s.fillAlpha < 0.99f)
          continue;
        const Model::Rect& b = s.box;
        const float w = std::min(b.x1, x1) - std::max(b.x0, x0);
        const float h = std::min(b.y1, y1) - std::max(b.y0, y0);
        if (w > 0.85f * (x1 - x0) && h > 0.85f * (y1 - y0) && b.x0 > x0 - 3 && b.x1 < x1 + 3 &&
            b.y0 > y0 - 3 && b.y1 < y1 + 3) {
          fill = s.fillColor;
          used[i] = true;
        }
      }
      if (fill != 0xFFFFFFFF)
        SolidFill(tcpr, fill);
      else
        Add(tcpr, "a:noFill");
    }
  }
  for (std::size_t i = 0; i < used.size(); ++i)
    if (used[i]) drawing.Take(i);
}

}  // namespace PdfSdk::Slides
