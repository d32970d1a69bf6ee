// Excel 2003 XML (SpreadsheetML): one Worksheet per Sheet, one Style per
// distinct cell style.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <pugixml.hpp>

#include "layout/Tables.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Status.h"
#include "sheet/WorkbookWriter.h"

namespace PdfSdk::Sheet {
namespace {

using pugi::xml_node;

// The same namespace serves as the default and as the ss prefix, so Workbook and the ss:
// attributes share it.
constexpr const char* kSpreadsheetNs = "urn:schemas-microsoft-com:office:spreadsheet";

// The shortest text that reads back as exactly value.
std::string NumberText(double value) {
  char buffer[32];
  // to_chars with no format gives the shortest text that reads back exactly; if it fails, "0" is
  // written.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

std::string Points(float points) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(points));
  return buffer;
}

std::string Colour(std::uint32_t rgb) {
  char buffer[8];
  // Only the low 24 bits are written, as six upper-case hex digits: 0x00FF8000 gives "#FF8000".
  std::snprintf(buffer, sizeof buffer, "#%06X", rgb & 0xFFFFFFu);
  return buffer;
}

// Builds the whole workbook as a pugixml tree across AddSheet calls and writes nothing until
// Finish. Styles are shared by all sheets through ids_, and each new style is appended to the
// Styles element.
class SpreadsheetMlWriter : public WorkbookWriter {
 public:
  explicit SpreadsheetMlWriter(std::string path) : path_(std::move(path)) {
    xml_node pi = doc_.append_child(pugi::node_pi);
    pi.set_name("mso-application");
    pi.set_value("progid=\"Excel.Sheet\"");
    workbook_ = doc_.append_child("Workbook");
    workbook_.append_attribute("xmlns") = kSpreadsheetNs;
    workbook_.append_attribute("xmlns:o") = "urn:schemas-microsoft-com:office:office";
    workbook_.append_attribute("xmlns:x") = "urn:schemas-microsoft-com:office:excel";
    workbook_.append_attribute("xmlns:ss") = kSpreadsheetNs;
    // Styles is created before any Worksheet, so styles that StyleFor adds later still come ahead
    // of the sheets in the file.
    styles_ = workbook_.append_child("Styles");
    xml_node normal = styles_.append_child("Style");
    normal.append_attribute("ss:ID") = "Default";
    normal.append_attribute("ss:Name") = "Normal";
    xml_node font = normal.append_child("Font");
    font.append_attribute("ss:FontName") = "Calibri";
    // The Normal style uses the default CellStyle size, so a cell with the default style needs no
    // StyleID.
    font.append_attribute("ss:Size") = CellStyle{}.size;
  }

  int AddSheet(const Sheet& sheet) override {
    xml_node ws = workbook_.append_child("Worksheet");
    ws.append_attribute("ss:Name") = sheet.name.c_str();
    xml_node table = ws.append_child("Table");
    // Only columns with a positive width are listed, by 1-based index; the rest keep the default
    // width.
    for (size_t c = 0; c < sheet.widths.size(); ++c) {
      if (sheet.widths[c] <= 0) continue;
      xml_node col = table.append_child("Column");
      col.append_attribute("ss:Index") = c + 1;
      col.append_attribute("ss:AutoFitWidth") = 0;
      col.append_attribute("ss:Width") = Points(sheet.widths[c]).c_str();
    }
    auto height = [&](int r) {
      return r < static_cast<int>(sheet.heights.size()) ? sheet.heights[r] : 0.f;
    };
    // i walks the cells once, which needs them sorted by row and then column, as Builder::Finish
    // leaves them. A cell out of that order would be skipped.
    size_t i = 0;
    for (int r = 0; r < sheet.rows; ++r) {
      const bool hasCells = i < sheet.cells.size() && sheet.cells[i].row == r;
      // A row with neither cells nor a set height is left out, and the next row's ss:Index keeps
      // the numbering right.
      if (!hasCells && height(r) <= 0) continue;
      xml_node row = table.append_child("Row");
      row.append_attribute("ss:Index") = r + 1;
      if (height(r) > 0) {
        row.append_attribute("ss:AutoFitHeight") = 0;
        row.append_attribute("ss:Height") = Points(height(r)).c_str();
      }
      int nextCol = 0;
      for (; i < sheet.cells.size() && sheet.cells[i].row == r; ++i) {
        const SheetCell& cell = sheet.cells[i];
        xml_node c = row.append_child("Cell");
        // Positions covered by a merge from above are skipped by index.
        if (cell.col != nextCol) c.append_attribute("ss:Index") = cell.col + 1;
        nextCol = cell.col + cell.colSpan;
        // Merges count only the extra cells, so a span of 3 is MergeAcross 2.
        if (cell.colSpan > 1) c.append_attribute("ss:MergeAcross") = cell.colSpan - 1;
        if (cell.rowSpan > 1) c.append_attribute("ss:MergeDown") = cell.rowSpan - 1;
        if (const char* id = StyleFor(cell.style)) c.append_attribute("ss:StyleID") = id;
        // An empty text cell keeps its Cell element for its merge and style but gets no Data.
        if (!cell.number && cell.text.empty()) continue;
        xml_node data = c.append_child("Data");
        data.append_attribute("ss:Type") = cell.number ? "Number" : "String";
        data.text() = cell.number ? NumberText(cell.value).c_str() : cell.text.c_str();
      }
    }
    return StatusCode::Success;
  }

  int Finish() override {
    // errno is cleared so that a value left over from before is not reported as the cause; a
    // failure that sets nothing returns Failed.
    errno = 0;
    if (doc_.save_file(path_.c_str(), "", pugi::format_raw, pugi::encoding_utf8))
      return StatusCode::Success;
    WriteLog("SpreadsheetML: cannot write " + path_);
    return errno != 0 ? StatusCode::FromErrno(errno) : StatusCode::Failed;
  }

 private:
  // The default style maps to no ID. Every other distinct style gets the next ID (s1, s2 and so
  // on) in the order first met, and a repeated style reuses its ID.
  const char* StyleFor(const CellStyle& style) {
    if (style == CellStyle{}) return nullptr;
    auto found = ids_.find(style);
    if (found != ids_.end()) return found->second.c_str();
    const std::string id = "s" + std::to_string(ids_.size() + 1);
    xml_node s = styles_.append_child("Style");
    s.append_attribute("ss:ID") = id.c_str();
    if (style.wrap || style.top || style.align != Layout::Align::Left) {
      xml_node a = s.append_child("Alignment");
      if (style.align == Layout::Align::Right) a.append_attribute("ss:Horizontal") = "Right";
      if (style.align == Layout::Align::Center) a.append_attribute("ss:Horizontal") = "Center";
      if (style.top) a.append_attribute("ss:Vertical") = "Top";
      if (style.wrap) a.append_attribute("ss:WrapText") = 1;
    }
    if (style.borders != 0) {
      xml_node borders = s.append_child("Borders");
      // Borders are written in this fixed order, one thin continuous line for each set bit.
      const std::pair<std::uint8_t, const char*> sides[] = {{Layout::kBorderBottom, "Bottom"},
                                                            {Layout::kBorderLeft, "Left"},
                                                            {Layout::kBorderRight, "Right"},
                                                            {Layout::kBorderTop, "Top"}};
      for (const auto& [bit, side] : sides) {
        if (!(style.borders & bit)) continue;
        xml_node b = borders.append_child("Border");
        b.append_attribute("ss:Position") = side;
        b.append_attribute("ss:LineStyle") = "Continuous";
        b.append_attribute("ss:Weight") = 1;
      }
    }
    xml_node font = s.append_child("Font");
    font.append_attribute("ss:FontName") = "Calibri";
    font.append_attribute("ss:Size") = style.size;
    if (style.bold) font.append_attribute("ss:Bold") = 1;
    if (style.fill != kNoFill) {
      xml_node interior = s.append_child("Interior");
      interior.append_attribute("ss:Color") = Colour(style.fill).c_str();
      interior.append_attribute("ss:Pattern") = "Solid";
    }
    if (!style.format.empty())
      s.append_child("NumberFormat").append_attribute("ss:Format") = style.format.c_str();
    // The returned pointer points into the map's stored string, which std::map keeps in place
    // while the writer lives.
    return ids_.emplace(style, id).first->second.c_str();
  }

  std::string path_;
  pugi::xml_document doc_;
  xml_node workbook_;
  xml_node styles_;
  std::map<CellStyle, std::string> ids_;
};

}  // namespace

std::unique_ptr<WorkbookWriter> NewSpreadsheetMlWriter(const std::string& path) {
  return std::make_unique<SpreadsheetMlWriter>(path);
}

}  // namespace PdfSdk::Sheet
