// The spreadsheet and data converters on PDFs of known tables: the XLSX read
// back through its XML parts, the Excel 2003 XML with the same cells, and
// one CSV per table.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SheetFixtures.h"
#include "SheetReadBack.h"
#include "TestDir.h"
#include "pdfsdk/SheetConverters.h"
#include "pdfsdk/Status.h"
#include "sheet/Csv.h"
#include "sheet/Numbers.h"

using namespace PdfSdk;
using tabletest::ReadCell;
using tabletest::ReadSheet;
using testsupport::TestDir;

namespace {

// Reads the whole file in binary mode, so a byte-order mark and CRLF line ends come back
// unchanged. A file that cannot be opened reads as an empty string, and the comparison that uses
// it then fails.
std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Converts source with a converter of type Base; the result's status and
// paths.
template <typename Base>
ConversionResult Convert(const std::string& source, const std::string& folder,
                         int outputType = -1) {
  // Each call builds a fresh converter with exactly one source file, so the results list holds one
  // entry and at(0) takes it. at throws if the list is empty.
  struct Converter : Base {};
  Converter c;
  // Only the Excel converter is given an output type. if constexpr keeps the SetOutputType call
  // out of the data-converter instantiation, so the default -1 is never passed to it there.
  if constexpr (std::is_same_v<Base, PdfToExcelConverterBase>) c.SetOutputType(outputType);
  c.AddSourceFile(source);
  c.SetOutputDirectory(folder);
  c.Convert();
  return c.GetResults().at(0);
}

// Each case parses its text with the stated decimal mark. Value and format are checked only when
// the parse is expected to succeed. For example, "(1,234)" reads as -1234, and its format has a
// second section that prints negatives in parentheses. "12,5 %" with a decimal comma gives 0.125,
// and the space is kept before the % in its format.
TEST(Numbers, PrintedNumbersBecomeValuesWithAFormatThatShowsThemSo) {
  struct Case {
    const char* text;
    bool decimalComma;
    bool number;
    double value;
    const char* format;
  } cases[] = {
      {"1,234.50", false, true, 1234.5, "#,##0.00"},
      {"1.234,5", true, true, 1234.5, "#,##0.0"},
      {"1 234 567", false, true, 1234567, "#,##0"},
      {"(1,234)", false, true, -1234, "#,##0;(#,##0)"},
      {"-0.25", false, true, -0.25, "0.00"},
      {"\xE2\x88\x92"
       "3",
       false, true, -3, "0"},  // a minus sign, not a hyphen
      {"12.5%", false, true, 0.125, "0.0%"},
      {"12,5 %", true, true, 0.125, "0.0 %"},
      {"$ 3,000", false, true, 3000, "\"$ \"#,##0"},
      {"6.423,18 \xE2\x82\xAC", true, true, 6423.18, "#,##0.00\" \xE2\x82\xAC\""},
      {"1.49e-12", false, true, 1.49e-12, "0.00E+00"},
      {"2023-01-05", false, false, 0, ""},
      {"05.01.2023", true, false, 0, ""},
      {"00316", false, false, 0, ""},  // a code keeps its zeros
      {"1,23", false, false, 0, ""},   // not a thousands group
      {"12.", false, false, 0, ""},
      {"A-17", false, false, 0, ""},
      {"", false, false, 0, ""},
  };
  for (const Case& c : cases) {
    Sheet::Number n;
    // ASSERT returns from the whole test at the first case whose parse result disagrees, naming
    // that text.
    ASSERT_EQ(Sheet::ParseNumber(c.text, c.decimalComma, n), c.number) << c.text;
    if (!c.number) continue;
    EXPECT_DOUBLE_EQ(n.value, c.value) << c.text;
    EXPECT_EQ(n.format, c.format) << c.text;
  }
  // Which mark a table uses: only texts that read one way vote.
  EXPECT_EQ(Sheet::DecimalCommaVote("1.234,5"), 1);
  EXPECT_EQ(Sheet::DecimalCommaVote("1,234.5"), -1);
  EXPECT_EQ(Sheet::DecimalCommaVote("1,234"), 0);
}

// A field is quoted when it holds a comma, a quote, CR or LF, and inner quotes are doubled. Spaces
// at the ends and multibyte UTF-8 text stay bare.
TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", ""},
      {" padded ", " padded "},
      {"1,234.50", "\"1,234.50\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(Sheet::CsvField(text), field) << text;
}

// Each TEST_F gets its own fixture, so dir_ is a fresh directory per test, and SetUp writes
// figures.pdf into it before the test body runs.
class SheetOutput : public ::testing::Test {
 protected:
  void SetUp() override { tabletest::WriteFigures(dir_ / "figures.pdf"); }
  TestDir dir_;
};

TEST_F(SheetOutput, XlsxHoldsEachPageAsASheetWithItsTablesNumbersAndMerges) {
  const ConversionResult result = Convert<PdfToExcelConverterBase>(
      dir_ / "figures.pdf", dir_ / "out", PdfToExcelConverterBase::kOutputXlsx);
  // A status of 0 is success. The path list names exactly the one workbook written into the out
  // subdirectory.
  ASSERT_EQ(result.Status(), 0);
  ASSERT_EQ(result.GetPaths(), std::vector<std::string>{dir_ / "out/figures.xlsx"});
  const std::vector<ReadSheet> sheets = tabletest::ReadXlsx(result.GetPaths()[0]);
  // figures.pdf has two pages, and each page becomes one sheet, named by its page number.
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, "Page 1");
  EXPECT_EQ(sheets[1].name, "Page 2");

  // Page 1: text rows, a blank row, the grid, a blank row, text.
  struct Expect {
    const char* ref;
    const char* text;  // null: a number
    double value;
    const char* format;
    bool bold;
  } cells[] = {
      {"A1", "Quarterly figures", 0, "", true},
      {"A2", "Sales by region, in thousands of dollars.", 0, "", false},
      {"A4", "Region", 0, "", true},
      {"B4", "Sales", 0, "", true},
      {"D4", "Code", 0, "", true},
      {"B5", "2022", 0, "", true},  // headings stay text, so column sums add values only
      {"C5", "2023", 0, "", true},
      {"A6", "North", 0, "", false},
      {"B6", nullptr, 1234.5, "#,##0.00", false},
      {"C6", nullptr, -12.5, "0.0;(0.0)", false},
      {"D6", "00316", 0, "", false},
      {"A7", "South", 0, "", false},
      {"B7", nullptr, 0.125, "0.0%", false},
      {"C7", nullptr, 3000, "\"$ \"#,##0", false},
      {"D7", "2023-01-05", 0, "", false},
      {"A8", "East", 0, "", false},
      {"B8", nullptr, -0.25, "0.00", false},
      {"C8", nullptr, 1.49e-12, "0.00E+00", false},
      {"D8", "A-17", 0, "", false},
      {"A10", "Figures are provisional.", 0, "", false},
  };
  // Cells are keyed by their A1-style name. The size check after the loop makes sure the sheet
  // holds no cells beyond the listed ones.
  std::map<std::string, ReadCell> got;
  for (const auto& [position, cell] : sheets[0].cells)
    got[tabletest::CellName(position.first, position.second)] = cell;
  for (const Expect& e : cells) {
    SCOPED_TRACE(e.ref);
    ASSERT_TRUE(got.count(e.ref));
    const ReadCell& cell = got[e.ref];
    EXPECT_EQ(cell.number, e.text == nullptr);
    if (e.text)
      EXPECT_EQ(cell.text, e.text);
    else
      EXPECT_DOUBLE_EQ(cell.value, e.value);
    EXPECT_EQ(cell.format, e.format);
    EXPECT_EQ(cell.bold, e.bold);
    // A grid cell has a two-character name with row digit 4 to 8 and expects all four border bits,
    // which makes 15. For example, "B6" gives ref[1] '6' and ref[2] the terminator, so it is in
    // the grid. "A10" fails, since ref[1] is '1'.
    const bool inGrid = e.ref[1] >= '4' && e.ref[1] <= '8' && e.ref[2] == 0;
    EXPECT_EQ(cell.borders, inGrid ? 15 : 0);
  }
  EXPECT_EQ(got.size(), std::size(cells));
  // The merges are the heading cells that span two rows (Region, Code) or two columns (Sales over
  // 2022 and 2023).
  EXPECT_EQ(sheets[0].merges, (std::set<std::string>{"A4:A5", "B4:C4", "D4:D5"}));

  // Page 2: rules above and below the heading and at the end become borders
  // of those cells only; the heading is bold.
  const ReadSheet& p2 = sheets[1];
  ASSERT_NE(p2.At(0, 1), nullptr);
  EXPECT_EQ(p2.At(0, 1)->text, "Estimate");
  EXPECT_TRUE(p2.At(0, 1)->bold);
  // Bit 1 is the rule above and bit 2 the rule below. The heading has both, a middle row has
  // neither, and the last row has only the rule below.
  EXPECT_EQ(p2.At(0, 1)->borders, 1 | 2);
  EXPECT_EQ(p2.At(2, 1)->borders, 0);
  EXPECT_EQ(p2.At(4, 2)->borders, 2);
  EXPECT_TRUE(p2.At(3, 1)->number);
  EXPECT_DOUBLE_EQ(p2.At(3, 1)->value, 1250.5);
  EXPECT_EQ(p2.At(1, 0)->text, "(Intercept)");
  EXPECT_FALSE(p2.At(1, 0)->number);
  // The page-2 table is 5 rows by 3 columns, which is 15 cells. So the page yields no text beyond
  // the table.
  EXPECT_EQ(p2.cells.size(), 15u);
}

// Both runs write into the same out directory, and their outputs differ only in extension.
TEST_F(SheetOutput, ExcelXmlIsWellFormedWithTheSameCellsAsTheXlsx) {
  const ConversionResult xlsx = Convert<PdfToExcelConverterBase>(
      dir_ / "figures.pdf", dir_ / "out", PdfToExcelConverterBase::kOutputXlsx);
  const ConversionResult xml = Convert<PdfToExcelConverterBase>(
      dir_ / "figures.pdf", dir_ / "out", PdfToExcelConverterBase::kOutputXml);
  ASSERT_EQ(xml.Status(), 0);
  ASSERT_EQ(xml.GetPaths(), std::vector<std::string>{dir_ / "out/figures.xml"});
  const std::string text = Read(xml.GetPaths()[0]);
  // The Office processing instruction must start right after the first "?>", that is, directly
  // after the XML declaration.
  EXPECT_EQ(text.find("<?mso-application progid=\"Excel.Sheet\"?>"), text.find("?>") + 2);
  // Both readers return the same sheet structures, so names, cells, formats, borders and merges
  // are compared all at once.
  EXPECT_EQ(tabletest::ReadSpreadsheetMl(xml.GetPaths()[0]),
            tabletest::ReadXlsx(xlsx.GetPaths()[0]));
}

// Each table gets its own file, numbered from 1 in page order. Each file starts with a UTF-8
// byte-order mark and ends rows with CRLF. Cells keep their printed text, such as "(12.5)" and
// "00316". Cells covered by a merge come out as empty fields.
TEST_F(SheetOutput, EachTableBecomesOneCsvFile) {
  const ConversionResult result =
      Convert<PdfToDataConverterBase>(dir_ / "figures.pdf", dir_ / "csv");
  ASSERT_EQ(result.Status(), 0);
  ASSERT_EQ(result.GetPaths(),
            (std::vector<std::string>{dir_ / "csv/figures_1.csv", dir_ / "csv/figures_2.csv"}));
  EXPECT_EQ(Read(dir_ / "csv/figures_1.csv"),
            "\xEF\xBB\xBF"
            "Region,Sales,,Code\r\n"
            ",2022,2023,\r\n"
            "North,\"1,234.50\",(12.5),00316\r\n"
            "South,12.5%,\"$ 3,000\",2023-01-05\r\n"
            "East,-0.25,1.49e-12,A-17\r\n");
  EXPECT_EQ(Read(dir_ / "csv/figures_2.csv"),
            "\xEF\xBB\xBF"
            "Term,Estimate,Std. Error\r\n"
            "(Intercept),2.345,0.120\r\n"
            "age,-0.031,0.004\r\n"
            "income,\"1,250.5\",310.2\r\n"
            "region south,0.80,0.25\r\n");
}

// The CSV has the heading once and then all nine rows, as one table across both pages.
TEST(SheetPages, ATableOverAPageEndIsOneCsvWithItsHeadingOnceAndASheetPerPage) {
  TestDir dir;
  tabletest::WriteLongTable(dir / "stock.pdf");
  const ConversionResult csv = Convert<PdfToDataConverterBase>(dir / "stock.pdf", dir.path());
  ASSERT_EQ(csv.Status(), 0);
  ASSERT_EQ(csv.GetPaths(), std::vector<std::string>{dir / "stock_1.csv"});
  EXPECT_EQ(Read(dir / "stock_1.csv"),
            "\xEF\xBB\xBFItem,Count\r\nBolts,\"1,200\"\r\nNuts,950\r\nWashers,\"3,400\"\r\n"
            "Screws,780\r\nRivets,65\r\nPins,410\r\nClips,88\r\nHinges,42\r\nSprings,133\r\n");

  const ConversionResult xlsx = Convert<PdfToExcelConverterBase>(
      dir / "stock.pdf", dir.path(), PdfToExcelConverterBase::kOutputXlsx);
  ASSERT_EQ(xlsx.Status(), 0);
  const std::vector<ReadSheet> sheets = tabletest::ReadXlsx(xlsx.GetPaths()[0]);
  ASSERT_EQ(sheets.size(), 2u);
  // On page 2, row 0 repeats the heading, row 1 holds Hinges and row 2 holds Springs, so At(2, 1)
  // is 133.
  EXPECT_EQ(sheets[1].At(0, 0)->text, "Item");  // each page's sheet keeps its heading
  EXPECT_DOUBLE_EQ(sheets[1].At(2, 1)->value, 133);
}

// Tables the page end parts after their heading or in the middle of a row
// are one table, one CSV.
TEST(SheetPages, ATablePartedByThePageEndAfterFewRowsIsOneTable) {
  // Each case writes into its own TestDir, so table_1.csv can only come from that case's file.
  const struct {
    const char* name;
    void (*write)(const std::string&);
    const char* csv;
  } cases[] = {
      {"a row cut by the page end", tabletest::WriteCutRow,
       "\xEF\xBB\xBFSite,Amount,Count\r\nHarbour station,\"1,204.50\",12\r\n"
       "Old mill,87.25,\"1,305\"\r\n"},
      {"the heading alone at the foot of the page", tabletest::WriteHeadingAtFoot,
       "\xEF\xBB\xBFTerm,Estimate,Std. Error,t value\r\n(Intercept),-6.3808,1.5841,-4.028\r\n"
       "speed,17.8500,2.2978,7.768\r\nweight,-13.4580,6.7159,-2.004\r\n"},
  };
  for (const auto& c : cases) {
    TestDir dir;
    c.write(dir / "table.pdf");
    const ConversionResult csv = Convert<PdfToDataConverterBase>(dir / "table.pdf", dir.path());
    ASSERT_EQ(csv.Status(), 0) << c.name;
    ASSERT_EQ(csv.GetPaths(), std::vector<std::string>{dir / "table_1.csv"}) << c.name;
    EXPECT_EQ(Read(dir / "table_1.csv"), c.csv) << c.name;
  }
}

// Row 0 is the heading. Rows 1 to 4 hold the counts in column 2, and the values in column 1 must
// also stay numbers.
TEST(SheetPages, SmallWholeNumbersRisingDownALastColumnStayValues) {
  TestDir dir;
  tabletest::WriteRisingCounts(dir / "visits.pdf");
  const ConversionResult xlsx = Convert<PdfToExcelConverterBase>(
      dir / "visits.pdf", dir.path(), PdfToExcelConverterBase::kOutputXlsx);
  ASSERT_EQ(xlsx.Status(), 0);
  const std::vector<ReadSheet> sheets = tabletest::ReadXlsx(xlsx.GetPaths()[0]);
  ASSERT_EQ(sheets.size(), 1u);
  const double counts[] = {3, 18, 250, 731};
  for (int r = 0; r < 4; ++r) {
    const ReadCell* count = sheets[0].At(r + 1, 2);
    ASSERT_NE(count, nullptr) << r;
    EXPECT_TRUE(count->number) << count->text;
    EXPECT_DOUBLE_EQ(count->value, counts[r]);
    ASSERT_NE(sheets[0].At(r + 1, 1), nullptr);
    EXPECT_TRUE(sheets[0].At(r + 1, 1)->number) << sheets[0].At(r + 1, 1)->text;
  }
}

TEST(SheetPages, TwoColumnsOfProseAreNoTable) {
  TestDir dir;
  tabletest::WriteTwoColumnText(dir / "review.pdf");
  const ConversionResult xlsx = Convert<PdfToExcelConverterBase>(
      dir / "review.pdf", dir.path(), PdfToExcelConverterBase::kOutputXlsx);
  ASSERT_EQ(xlsx.Status(), 0);
  const std::vector<ReadSheet> sheets = tabletest::ReadXlsx(xlsx.GetPaths()[0]);
  ASSERT_EQ(sheets.size(), 1u);
  // No row holds more than one cell, so the two prose columns did not turn into table columns.
  EXPECT_EQ(sheets[0].RowsWithSeveralCells(), 0);
  EXPECT_EQ(sheets[0].At(0, 0)->text, "Annual review");
  EXPECT_GE(sheets[0].cells.size(), 2u);

  // Without tables the CSV holds the text, one paragraph per record.
  const ConversionResult csv = Convert<PdfToDataConverterBase>(dir / "review.pdf", dir.path());
  ASSERT_EQ(csv.Status(), 0);
  // Without tables the file is named after the source with no table number.
  ASSERT_EQ(csv.GetPaths(), std::vector<std::string>{dir / "review.csv"});
  const std::string text = Read(dir / "review.csv");
  // rfind with position 0 only matches at the start, so this checks the byte-order mark and the
  // first paragraph as a prefix.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF"
                       "Annual review\r\n",
                       0),
            0u);
  EXPECT_NE(text.find("and so the year ended."), std::string::npos);
}

TEST(SheetPages, LinesOfACodeListingStandInRowsOfTheirOwn) {
  // A cell holding several lines shows only one of them at the default row
  // height: each line of a listing takes a row, in order, its indent kept.
  TestDir dir;
  tabletest::WriteCodeListing(dir / "listing.pdf");
  const ConversionResult xlsx = Convert<PdfToExcelConverterBase>(
      dir / "listing.pdf", dir.path(), PdfToExcelConverterBase::kOutputXlsx);
  ASSERT_EQ(xlsx.Status(), 0);
  const std::vector<ReadSheet> sheets = tabletest::ReadXlsx(xlsx.GetPaths()[0]);
  ASSERT_EQ(sheets.size(), 1u);
  std::vector<std::string> texts;
  // Every line sits in column 0. The comparison expects the cells to iterate in row order.
  for (const auto& [at, cell] : sheets[0].cells) {
    EXPECT_EQ(at.second, 0);
    texts.push_back(cell.text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"The model is fitted and printed as follows:",
                                             "fit <- lm(weight ~ group, data = plants)",
                                             "for (term in names(coef(fit))) {", "  print(term)",
                                             "}", "The output shows each term of the fit."}));
}

// A disk that fills up while the workbook is written (a file-size limit stands
// in for it) ends with the status that names it, and leaves no output.
TEST(SheetPages, AFullDiskEndsWithItsOwnStatusAndNoOutput) {
  TestDir dir;
  tabletest::WriteFigures(dir / "figures.pdf");
  for (const auto& [type, name] : {std::pair{PdfToExcelConverterBase::kOutputXlsx, "figures.xlsx"},
                                   std::pair{PdfToExcelConverterBase::kOutputXml, "figures.xml"}}) {
    // The limit is set in a forked child, so the test process keeps its own file-size limit. The
    // child's exit code carries the conversion status back to the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Without this, a write past the limit would kill the child with SIGXFSZ, and WIFEXITED
      // would then be false.
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
      const rlimit limit{1024, 1024};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::_exit(Convert<PdfToExcelConverterBase>(dir / "figures.pdf", dir / "out", type).Status());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << name;
    EXPECT_EQ(WEXITSTATUS(status), StatusCode::DiskFull) << name;
    // A failed write must leave no partial workbook at the output path.
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string("out/") + name))) << name;
  }
}

TEST(SheetPages, AnUnknownOutputTypeFailsAndWritesNothing) {
  TestDir dir;
  tabletest::WriteFigures(dir / "figures.pdf");
  // 3 is passed as an output type the converter does not take. Nothing is written, and not even
  // the out directory is created.
  const ConversionResult result =
      Convert<PdfToExcelConverterBase>(dir / "figures.pdf", dir / "out", 3);
  EXPECT_EQ(result.Status(), StatusCode::Failed);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"figures.pdf"});
}

}  // namespace
