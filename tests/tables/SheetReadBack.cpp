/*
 * Reads XLSX packages and SpreadsheetML files into the same ReadSheet form, so tests can compare
 * the two. For XLSX, the shared strings, the styles and the workbook relationships are read first,
 * because worksheet cells refer to them by index or ID. Each style becomes a Look, and Styled
 * copies it into a cell before the value is set. SpreadsheetML keeps its styles by ID inside one
 * document and places cells with running counters that explicit indexes reset. Malformed XML
 * throws std::runtime_error naming the part; a missing part, style, relationship or string index
 * throws from at().
 */
#include "SheetReadBack.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "OoxmlPackage.h"

namespace tabletest {
namespace {

// Holds the style attributes of one entry, for both readers; borders uses the same bits as
// ReadCell.
struct Look {
  std::string format;
  bool bold = false;
  int borders = 0;
  std::string align;
};

pugi::xml_document Parse(const std::string& xml, const std::string& what) {
  pugi::xml_document doc;
  // The message names the part through what.
  if (!doc.load_buffer(xml.data(), xml.size())) throw std::runtime_error(what + " is no XML");
  return doc;
}

// "B12" -> (11, 1).
std::pair<int, int> Position(const std::string& ref) {
  // Letters are read as bijective base 26 and digits as the 1-based row: "AB3" gives column 28 - 1
  // = 27 and row 2. Only capital letters count as column letters.
  int col = 0;
  size_t i = 0;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) col = col * 26 + (ref[i] - 'A' + 1);
  return {std::atoi(ref.c_str() + i) - 1, col - 1};
}

std::string Range(int row, int col, int rowSpan, int colSpan) {
  // (0, 0, 2, 3) gives "A1:C2", since the last row and column are the start plus the span minus
  // one.
  return CellName(row, col) + ":" + CellName(row + rowSpan - 1, col + colSpan - 1);
}

std::string AllText(pugi::xml_node node) {
  std::string text;
  // Joins every t descendant, so rich text split into runs reads as one string.
  for (pugi::xpath_node t : node.select_nodes(".//t")) text += t.node().text().get();
  return text;
}

std::vector<Look> XlsxLooks(const std::string& stylesXml) {
  const pugi::xml_document doc = Parse(stylesXml, "styles.xml");
  const pugi::xml_node styles = doc.child("styleSheet");
  // Built-in format IDs that files may use without declaring them; numFmt entries add IDs or
  // replace them. An ID found in neither, 0 for General included, leaves the format empty.
  std::map<int, std::string> formats = {{1, "0"},  {2, "0.00"},   {3, "#,##0"},    {4, "#,##0.00"},
                                        {9, "0%"}, {10, "0.00%"}, {11, "0.00E+00"}};
  for (pugi::xml_node f : styles.child("numFmts").children("numFmt"))
    formats[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
  std::vector<bool> bold;
  for (pugi::xml_node f : styles.child("fonts").children("font"))
    bold.push_back(bool(f.child("b")));
  std::vector<int> borders;
  for (pugi::xml_node b : styles.child("borders").children("border")) {
    int bits = 0;
    const std::pair<const char*, int> sides[] = {
        {"top", 1}, {"bottom", 2}, {"left", 4}, {"right", 8}};
    for (const auto& [side, bit] : sides)
      if (b.child(side).attribute("style")) bits |= bit;
    borders.push_back(bits);
  }
  std::vector<Look> looks;
  // looks is indexed like cellXfs, so a cell's s attribute indexes into it. at() throws on a font
  // or border index with no entry.
  for (pugi::xml_node xf : styles.child("cellXfs").children("xf")) {
    Look look;
    const auto format = formats.find(xf.attribute("numFmtId").as_int());
    if (format != formats.end()) look.format = format->second;
    look.bold = bold.at(xf.attribute("fontId").as_uint());
    look.borders = borders.at(xf.attribute("borderId").as_uint());
    look.align = xf.child("alignment").attribute("horizontal").value();
    looks.push_back(look);
  }
  return looks;
}

ReadCell Styled(const Look& look) {
  ReadCell cell;
  cell.format = look.format;
  cell.bold = look.bold;
  cell.borders = look.borders;
  cell.align = look.align;
  return cell;
}

}  // namespace

std::string CellName(int row, int col) {
  std::string letters;
  // Bijective base 26: column 27 gives c = 28 and the letter B, then c = 1 and the letter A, so
  // "AB"; column 25 gives "Z".
  for (int c = col + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

const ReadCell* ReadSheet::At(int row, int col) const {
  const auto found = cells.find({row, col});
  return found == cells.end() ? nullptr : &found->second;
}

int ReadSheet::RowsWithSeveralCells() const {
  std::map<int, int> perRow;
  for (const auto& [position, cell] : cells) ++perRow[position.first];
  int rows = 0;
  // Counts rows, not cells: a row of three cells adds one.
  for (const auto& [row, n] : perRow) rows += n >= 2;
  return rows;
}

std::vector<ReadSheet> ReadXlsx(const std::string& path) {
  const std::map<std::string, std::string> parts = testsupport::ReadZip(path);
  testsupport::ExpectSoundPackage(parts, "xl/workbook.xml");
  std::vector<std::string> strings;
  // sharedStrings.xml is optional; without it, a cell of type s throws from strings.at.
  if (parts.count("xl/sharedStrings.xml")) {
    const pugi::xml_document doc = Parse(parts.at("xl/sharedStrings.xml"), "sharedStrings.xml");
    for (pugi::xml_node si : doc.child("sst").children("si")) strings.push_back(AllText(si));
  }
  const std::vector<Look> looks = XlsxLooks(parts.at("xl/styles.xml"));
  std::map<std::string, std::string> targets;
  const pugi::xml_document rels =
      Parse(parts.at("xl/_rels/workbook.xml.rels"), "workbook relationships");
  for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
    targets[r.attribute("Id").value()] = r.attribute("Target").value();
  const pugi::xml_document workbook = Parse(parts.at("xl/workbook.xml"), "workbook.xml");

  std::vector<ReadSheet> sheets;
  for (pugi::xml_node s : workbook.child("workbook").child("sheets").children("sheet")) {
    ReadSheet sheet;
    sheet.name = s.attribute("name").value();
    const std::string part = "xl/" + targets.at(s.attribute("r:id").value());
    const pugi::xml_document doc = Parse(parts.at(part), part);
    const pugi::xml_node ws = doc.child("worksheet");
    for (pugi::xml_node row : ws.child("sheetData").children("row"))
      for (pugi::xml_node c : row.children("c")) {
        const std::string type = c.attribute("t").value();
        const pugi::xml_node v = c.child("v");
        if (!v && type != "inlineStr") continue;  // a blank cell with a look only
        // A missing s attribute reads as 0, the first cell format.
        ReadCell cell = Styled(looks.at(c.attribute("s").as_uint()));
        // Type s indexes the shared strings, str keeps its text in v, and inlineStr keeps it in
        // is. Any other type, or none, is read as a number from v.
        if (type == "s")
          cell.text = strings.at(v.text().as_uint());
        else if (type == "inlineStr" || type == "str")
          cell.text = type == "str" ? v.text().get() : AllText(c.child("is"));
        else
          cell.number = true, cell.value = v.text().as_double();
        // The position comes from the r attribute, so every cell needs one. A later cell at the
        // same position replaces the earlier one.
        sheet.cells[Position(c.attribute("r").value())] = cell;
      }
    for (pugi::xml_node m : ws.child("mergeCells").children("mergeCell"))
      sheet.merges.insert(m.attribute("ref").value());
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

std::vector<ReadSheet> ReadSpreadsheetMl(const std::string& path) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
  if (!parsed) throw std::runtime_error(path + ": " + parsed.description());
  const pugi::xml_node workbook = doc.child("Workbook");
  // The default namespace must be the SpreadsheetML one; attributes below are matched by their ss:
  // prefix as written.
  if (std::string(workbook.attribute("xmlns").value()) !=
      "urn:schemas-microsoft-com:office:spreadsheet")
    throw std::runtime_error(path + " is no SpreadsheetML workbook");
  std::map<std::string, Look> looks;
  for (pugi::xml_node s : workbook.child("Styles").children("Style")) {
    Look look;
    look.bold = s.child("Font").attribute("ss:Bold").as_int() == 1;
    look.format = s.child("NumberFormat").attribute("ss:Format").value();
    look.align = s.child("Alignment").attribute("ss:Horizontal").value();
    // Lowercased so that "Right" compares equal to XLSX's "right".
    std::transform(look.align.begin(), look.align.end(), look.align.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::pair<const char*, int> sides[] = {
        {"Top", 1}, {"Bottom", 2}, {"Left", 4}, {"Right", 8}};
    for (pugi::xml_node b : s.child("Borders").children("Border"))
      for (const auto& [side, bit] : sides)
        if (std::string(b.attribute("ss:Position").value()) == side) look.borders |= bit;
    looks[s.attribute("ss:ID").value()] = look;
  }
  std::vector<ReadSheet> sheets;
  for (pugi::xml_node ws : workbook.children("Worksheet")) {
    ReadSheet sheet;
    sheet.name = ws.attribute("ss:Name").value();
    int r = -1;
    for (pugi::xml_node row : ws.child("Table").children("Row")) {
      // ss:Index is 1-based. Without it a row follows the previous one, and r starts at -1 so that
      // the first row is row 0.
      r = row.attribute("ss:Index") ? row.attribute("ss:Index").as_int() - 1 : r + 1;
      int c = -1, span = 1;
      for (pugi::xml_node x : row.children("Cell")) {
        // Without ss:Index, a cell follows the last column merged by the cell before it. A cell at
        // column 1 with MergeAcross 2 covers columns 1 to 3, so the next cell is at 4.
        c = x.attribute("ss:Index") ? x.attribute("ss:Index").as_int() - 1 : c + span;
        const int across = x.attribute("ss:MergeAcross").as_int();
        const int down = x.attribute("ss:MergeDown").as_int();
        span = across + 1;
        // The merge is recorded even when the cell has no Data. span is set before that check, so
        // empty merged cells still move the column on.
        if (across > 0 || down > 0) sheet.merges.insert(Range(r, c, down + 1, across + 1));
        const pugi::xml_node data = x.child("Data");
        if (!data) continue;
        const char* id = x.attribute("ss:StyleID").value();
        // A StyleID missing from Styles, or no StyleID at all, gives the default look.
        ReadCell cell = Styled(looks.count(id) ? looks.at(id) : Look{});
        // Only ss:Type Number becomes a number, parsed with strtod; every other type is kept as
        // text.
        if (std::string(data.attribute("ss:Type").value()) == "Number")
          cell.number = true, cell.value = std::strtod(data.text().get(), nullptr);
        else
          cell.text = data.text().get();
        sheet.cells[{r, c}] = cell;
      }
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace tabletest
