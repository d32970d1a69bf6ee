// Tables in the Word document: a table ruled only above and below its
// heading and at its end keeps those rules on its cells; columns of values
// set right on the page stay right in their cells, in the workbook too.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "OoxmlPackage.h"
#include "SheetFixtures.h"
#include "SheetReadBack.h"
#include "TestDir.h"
#include "pdfsdk/SheetConverters.h"
#include "pdfsdk/WordConverters.h"

using namespace PdfSdk;
using testsupport::TestDir;

namespace {

// The edges a cell's own borders draw: 1 top, 2 bottom, 4 left, 8 right.
int Edges(pugi::xml_node tc) {
  int bits = 0;
  const std::pair<const char*, int> sides[] = {
      {"w:top", 1}, {"w:bottom", 2}, {"w:left", 4}, {"w:right", 8}};
  for (const auto& [side, bit] : sides)
    if (std::string(
            tc.child("w:tcPr").child("w:tcBorders").child(side).attribute("w:val").value()) ==
        "single")
      bits |= bit;
  return bits;
}

// Converts dir/name.pdf with a converter of type Base to output type; the
// conversion's status.
template <typename Base>
int Convert(const TestDir& dir, const std::string& name, int type) {
  struct Converter : Base {};
  Converter c;
  c.SetOutputType(type);
  c.AddSourceFile(dir / (name + ".pdf"));
  c.SetOutputDirectory(dir.path());
  c.Convert();
  return c.GetResults().at(0).Status();
}

TEST(WordTables, RulesOfATableWithoutAGridStayOnItsCells) {
  TestDir dir;
  tabletest::WriteFigures(dir / "figures.pdf");
  ASSERT_EQ(Convert<PdfToWordConverterBase>(dir, "figures", PdfToWordConverterBase::kOutputDocx),
            0);
  const auto parts = testsupport::ReadZip(dir / "figures.docx");
  testsupport::ExpectSoundPackage(parts, "word/document.xml");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(parts.at("word/document.xml").c_str()));
  const pugi::xpath_node_set tables = doc.select_nodes("//w:tbl");
  ASSERT_EQ(tables.size(), 2u);

  // The grid on page 1 draws its lines as the table's borders.
  pugi::xml_node grid = tables[0].node();
  EXPECT_STREQ(
      grid.child("w:tblPr").child("w:tblBorders").child("w:insideH").attribute("w:val").value(),
      "single");
  EXPECT_FALSE(grid.select_node(".//w:tcBorders"));

  // Page 2: a rule above and below the heading row (the top of the row
  // under it too) and one under the last row.
  pugi::xml_node rules = tables[1].node();
  EXPECT_STREQ(
      rules.child("w:tblPr").child("w:tblBorders").child("w:insideH").attribute("w:val").value(),
      "nil");
  std::vector<std::vector<int>> edges;
  for (pugi::xml_node tr : rules.children("w:tr")) {
    edges.emplace_back();
    for (pugi::xml_node tc : tr.children("w:tc")) edges.back().push_back(Edges(tc));
  }
  const std::vector<std::vector<int>> want = {
      {3, 3, 3}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {2, 2, 2}};
  EXPECT_EQ(edges, want);
}

TEST(WordTables, ValuesSetRightOnThePageStayRightInTheirCells) {
  TestDir dir;
  tabletest::WriteRightAlignedNumbers(dir / "numbers.pdf");
  // Names left, sums and counts right (their headings too), codes all as
  // wide: no alignment shows, so none is set.
  const std::vector<std::string> want = {"", "right", "right", ""};

  ASSERT_EQ(Convert<PdfToWordConverterBase>(dir, "numbers", PdfToWordConverterBase::kOutputDocx),
            0);
  const auto parts = testsupport::ReadZip(dir / "numbers.docx");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(parts.at("word/document.xml").c_str()));
  const pugi::xpath_node_set rows = doc.select_nodes("//w:tbl/w:tr");
  ASSERT_EQ(rows.size(), 5u);
  for (const pugi::xpath_node& tr : rows) {
    std::vector<std::string> jc;
    for (pugi::xml_node tc : tr.node().children("w:tc")) {
      const std::string val =
          tc.child("w:p").child("w:pPr").child("w:jc").attribute("w:val").value();
      jc.push_back(val == "left" || val == "start" ? "" : val);
    }
    EXPECT_EQ(jc, want);
  }

  ASSERT_EQ(Convert<PdfToExcelConverterBase>(dir, "numbers", PdfToExcelConverterBase::kOutputXlsx),
            0);
  const std::vector<tabletest::ReadSheet> sheets = tabletest::ReadXlsx(dir / "numbers.xlsx");
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_EQ(sheets[0].cells.size(), 20u);
  for (const auto& [at, cell] : sheets[0].cells)
    EXPECT_EQ(cell.align, want.at(at.second)) << tabletest::CellName(at.first, at.second);
}

}  // namespace
