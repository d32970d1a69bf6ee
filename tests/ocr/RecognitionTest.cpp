// Text recognition of scanned pages: what a user finds in the office output
// of a scan, which pages are recognised, languages, progress and cancel.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

#include "OoxmlPackage.h"
#include "PdfBuilder.h"
#include "PdfFixtures.h"
#include "Recording.h"
#include "ScanFixtures.h"
#include "SheetReadBack.h"
#include "TestDir.h"
#include "ocr/PageRecognition.h"
#include "ocr/TextRecovery.h"
#include "pdfsdk/Converters.h"
#include "pdfsdk/SheetConverters.h"
#include "pdfsdk/Status.h"
#include "pdfsdk/WordConverters.h"

using namespace PdfSdk;
using ocrtest::WordF1;
using ocrtest::Words;
using testsupport::LogCapture;
using testsupport::Recording;
using testsupport::TestDir;

namespace {

// The text of a DOCX body, one paragraph a line.
std::string DocxText(const std::string& path) {
  const auto parts = testsupport::ReadZip(path);
  pugi::xml_document xml;
  xml.load_string(parts.at("word/document.xml").c_str());
  std::string text;
  for (const auto& p : xml.select_nodes("//w:p")) {
    for (const auto& t : p.node().select_nodes(".//w:t")) text += t.node().text().get();
    text += "\n";
  }
  return text;
}

// Converts pdf to DOCX with the given settings; the DOCX's text.
std::string ToDocx(const std::string& pdf, const std::string& folder, int type,
                   const std::string& language = "", int engine = 0) {
  Recording<PdfToWordConverterBase> word;
  word.SetTextRecoveryType(type);
  word.SetTextRecoveryEngine(engine);
  word.SetTextRecoveryLanguage(language);
  word.AddSourceFile(pdf);
  word.SetOutputDirectory(folder);
  word.Convert();
  EXPECT_EQ(word.Status(), StatusCode::Success);
  return word.Result().GetPaths().empty() ? "" : DocxText(word.Result().GetPaths().front());
}

class ScanTest : public ::testing::Test {
 protected:
  TestDir dir;
};

TEST_F(ScanTest, EnglishScanBecomesEditableText) {
  ocrtest::WriteTextPage(dir / "text.pdf", ocrtest::kEnglishLines, "F3", 12);
  ocrtest::WriteScan(dir / "text.pdf", dir / "scan.pdf");
  // A scan is recognised without being asked for.
  const std::string text = ToDocx(dir / "scan.pdf", dir.path(), Ocr::kRecoverAutomatic);
  const double f1 = WordF1(Words(ocrtest::JoinLines(ocrtest::kEnglishLines)), Words(text));
  EXPECT_GE(f1, 0.95) << text;
  // Words of a line stay together in reading order.
  EXPECT_NE(text.find("gallery of maritime history"), std::string::npos) << text;
}

TEST_F(ScanTest, ChineseScanWithTheCjkEngine) {
  ocrtest::WriteTextPage(dir / "text.pdf", ocrtest::kChineseLines, "F5", 16);
  ocrtest::WriteScan(dir / "text.pdf", dir / "scan.pdf");
  const std::string text =
      ToDocx(dir / "scan.pdf", dir.path(), Ocr::kRecoverAutomatic, "zh", Ocr::kEngineCjk);
  const double f1 = WordF1(Words(ocrtest::JoinLines(ocrtest::kChineseLines)), Words(text));
  EXPECT_GE(f1, 0.90) << text;
}

// The picture says one thing, the page's own text another: which one comes
// out tells whether the page was recognised.
TEST_F(ScanTest, PageWithTextIsRecognisedOnlyWhenAsked) {
  ocrtest::WriteTextPage(dir / "text.pdf", ocrtest::kEnglishLines, "F3", 12);
  const std::string footer = "Filed under reference number seven hundred and twelve";
  ocrtest::WriteScan(dir / "text.pdf", dir / "mixed.pdf", 300, footer);

  const std::string automatic = ToDocx(dir / "mixed.pdf", dir.path(), Ocr::kRecoverAutomatic);
  EXPECT_NE(automatic.find("seven hundred"), std::string::npos) << automatic;
  EXPECT_EQ(automatic.find("lighthouse"), std::string::npos) << automatic;

  const std::string always = ToDocx(dir / "mixed.pdf", dir.path(), Ocr::kRecoverEveryPage);
  EXPECT_NE(always.find("lighthouse"), std::string::npos) << always;
  EXPECT_NE(always.find("seven hundred"), std::string::npos) << always;

  const std::string never = ToDocx(dir / "mixed.pdf", dir.path(), Ocr::kRecoverNever);
  EXPECT_EQ(never.find("lighthouse"), std::string::npos) << never;
}

// A smooth colour gradient: nothing in it for the engine to read.
testsupport::TestImage Gradient() {
  testsupport::TestImage photo{240, 180, 3, {}, {}};
  for (int y = 0; y < photo.height; ++y)
    for (int x = 0; x < photo.width; ++x)
      photo.pixels.insert(photo.pixels.end(),
                          {static_cast<std::uint8_t>(x), 90, static_cast<std::uint8_t>(60 + y)});
  return photo;
}

// A grey drawing board: a light grid and hundreds of small rings, whose
// edges the engine reads as scattered letters and marks.
testsupport::TestImage RingsOnAGrid() {
  testsupport::TestImage photo{750, 562, 1, {}, {}};
  photo.pixels.assign(std::size_t(photo.width) * photo.height, 110);
  auto set = [&](int x, int y, std::uint8_t v) {
    if (x >= 0 && y >= 0 && x < photo.width && y < photo.height)
      photo.pixels[std::size_t(y) * photo.width + x] = v;
  };
  for (int y = 0; y < photo.height; ++y)
    for (int x = 0; x < photo.width; ++x)
      if (x % 15 == 0 || y % 15 == 0) set(x, y, 170);
  std::uint32_t seed = 7;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int k = 0; k < 300; ++k) {
    const int cx = next(photo.width), cy = next(photo.height), r = 2 + next(5);
    for (int y = cy - r - 1; y <= cy + r + 1; ++y)
      for (int x = cx - r - 1; x <= cx + r + 1; ++x)
        if (std::abs(std::hypot(x - cx, y - cy) - r) <= 0.6) set(x, y, 250);
  }
  return photo;
}

// A photograph over the whole page with a short title of its own reads like
// a scan, but what the engine makes of it is no text: the page keeps its
// picture and gains no words.
TEST_F(ScanTest, PhotographKeepsItsPage) {
  const std::vector<std::pair<const char*, testsupport::TestImage>> photos = {
      {"gradient", Gradient()}, {"rings", RingsOnAGrid()}};
  for (const auto& [name, photo] : photos) {
    const std::string pdfPath = dir / (std::string(name) + ".pdf");
    testsupport::PdfBuilder pdf;
    const int picture = pdf.AddImage(photo);
    pdf.AddPage(720, 540)
        .Image(picture, 0, 0, 720, 540)
        .Text(testsupport::kHelvetica, 24, 40, 40, "Atlas");
    pdf.Save(pdfPath);

    Ocr::RecognitionJob job;
    job.source = pdfPath;
    job.pages = {1};
    EXPECT_TRUE(Ocr::RecognizePages(job).pages.Empty()) << name;

    Recording<PdfToWordConverterBase> word;
    word.AddSourceFile(pdfPath);
    word.SetOutputDirectory(dir / name);
    word.Convert();
    ASSERT_EQ(word.Status(), StatusCode::Success) << name;
    const std::string docx = word.Result().GetPaths().at(0);
    EXPECT_EQ(Words(DocxText(docx)), std::vector<std::string>{"atlas"}) << name;
    const auto parts = testsupport::ReadZip(docx);
    EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [](const auto& part) {
      return part.first.starts_with("word/media/");
    })) << name;
  }
}

// A slide whose photograph shows printed words (credits, a sign) under a
// title, a logo and shapes of its own is no scan, however well its picture
// reads: recognised text would take the place of its picture and drawings.
TEST_F(ScanTest, APhotographUnderDrawingsOfItsOwnKeepsItsPage) {
  ocrtest::WriteTextPage(dir / "words.pdf", ocrtest::kEnglishLines, "F3", 12);
  ocrtest::WriteScan(dir / "words.pdf", dir / "photo.pdf");
  testsupport::PdfBuilder drawings;
  testsupport::PdfBuilder::Page& page = drawings.AddPage();
  page.Text(testsupport::kHelvetica, 28, 72, 60, "Thank you");
  std::string ops = "0.9 0.3 0.1 rg";
  for (int i = 0; i < 12; ++i) ops += " " + std::to_string(40 + 45 * i) + " 740 30 30 re f";
  page.Operators(ops);
  drawings.Save(dir / "drawings.pdf");
  ASSERT_EQ(ocrtest::Shell("qpdf " + ocrtest::Quote(dir / "photo.pdf") + " --overlay " +
                           ocrtest::Quote(dir / "drawings.pdf") + " -- " +
                           ocrtest::Quote(dir / "slide.pdf"))
                .first,
            0);

  Ocr::RecognitionJob job;
  job.source = dir / "slide.pdf";
  job.pages = {1};
  EXPECT_TRUE(Ocr::RecognizePages(job).pages.Empty());
  // The picture alone is a scan.
  job.source = dir / "photo.pdf";
  EXPECT_FALSE(Ocr::RecognizePages(job).pages.Empty());
}

TEST_F(ScanTest, TextOutputCarriesTheScansTextAndProgressCountsBothPasses) {
  ocrtest::WriteTextPage(dir / "text.pdf", ocrtest::kEnglishLines, "F3", 12);
  ocrtest::WriteScan(dir / "text.pdf", dir / "scan.pdf");
  Recording<PdfToTextConverterBase> text;
  text.AddSourceFile(dir / "scan.pdf");
  text.SetOutputDirectory(dir.path());
  text.Convert();
  ASSERT_EQ(text.Status(), StatusCode::Success);
  const std::string out = testsupport::ReadAll(text.Result().GetPaths().at(0));
  EXPECT_GE(WordF1(Words(ocrtest::JoinLines(ocrtest::kEnglishLines)), Words(out)), 0.95) << out;

  std::vector<std::pair<int, int>> pages;
  for (const auto& e : text.events)
    if (e.StatusDescription == kPhasePage) pages.emplace_back(e.Progress, e.MaxProgress);
  const std::vector<std::pair<int, int>> expected = {{1, 2}, {1, 2}, {2, 2}};
  EXPECT_EQ(pages, expected);
}

// A scanned table reaches the spreadsheet as cells and the CSV as records.
TEST_F(ScanTest, ScannedTableBecomesCellsAndRecords) {
  const std::vector<std::vector<std::string>> rows = {{"Harbour", "Vessels", "Tonnage"},
                                                      {"Northgate", "1,240", "86,500"},
                                                      {"Saltmarsh", "395", "12,075"},
                                                      {"Eastquay", "2,018", "143,920"}};
  testsupport::PdfBuilder pdf;
  auto& page = pdf.AddPage();
  page.Text(testsupport::kHelveticaBold, 16, 72, 72, "Harbour traffic this season");
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < 3; ++c)
      page.Text(r == 0 ? testsupport::kHelveticaBold : testsupport::kHelvetica, 12,
                72 + 150.0 * static_cast<double>(c), 120 + 22.0 * static_cast<double>(r),
                rows[r][c]);
  pdf.Save(dir / "table.pdf");
  ocrtest::WriteScan(dir / "table.pdf", dir / "scan.pdf");

  Recording<PdfToExcelConverterBase> excel;
  excel.AddSourceFile(dir / "scan.pdf");
  excel.SetOutputDirectory(dir / "xlsx");
  excel.Convert();
  ASSERT_EQ(excel.Status(), StatusCode::Success);
  const tabletest::ReadSheet sheet = tabletest::ReadXlsx(dir / "xlsx/scan.xlsx").at(0);
  // The row of "Northgate" holds its two numbers in the next two columns.
  bool found = false;
  for (const auto& [at, cell] : sheet.cells) {
    if (cell.text != "Northgate") continue;
    const tabletest::ReadCell* vessels = sheet.At(at.first, at.second + 1);
    const tabletest::ReadCell* tonnage = sheet.At(at.first, at.second + 2);
    found = vessels != nullptr && vessels->number && vessels->value == 1240 && tonnage != nullptr &&
            tonnage->number && tonnage->value == 86500;
  }
  EXPECT_TRUE(found);
  EXPECT_GE(sheet.RowsWithSeveralCells(), 4);

  Recording<PdfToDataConverterBase> csv;
  csv.AddSourceFile(dir / "scan.pdf");
  csv.SetOutputDirectory(dir / "csv");
  csv.Convert();
  ASSERT_EQ(csv.Status(), StatusCode::Success);
  const std::string records = testsupport::ReadAll(csv.Result().GetPaths().at(0));
  EXPECT_NE(records.find("Saltmarsh,395,\"12,075\"\r\n"), std::string::npos) << records;
}

// A scanned form of two ruled rows and two columns: too small to be taken
// for a table by its text alone, the rules in the picture give its grid, and
// an address set on three lines stays one cell. The feet of serif letters
// along a baseline are no rules.
TEST_F(ScanTest, ScannedRuledTableKeepsItsGrid) {
  const std::vector<double> columns = {72, 200, 480};
  const std::vector<double> rows = {100, 130, 200};
  testsupport::PdfBuilder pdf;
  auto& page = pdf.AddPage();
  page.Text(testsupport::kHelveticaBold, 16, 72, 72, "Mooring application");
  for (double x : columns) page.Line(x, rows.front(), x, rows.back(), 1);
  for (double y : rows) page.Line(columns.front(), y, columns.back(), y, 1);
  page.Text(testsupport::kHelvetica, 12, 80, 120, "Applicant")
      .Text(testsupport::kHelvetica, 12, 208, 120, "Northgate Harbour Trust")
      .Text(testsupport::kHelvetica, 12, 80, 150, "Address")
      .Text(testsupport::kHelvetica, 12, 208, 150, "12 Quay Street")
      .Text(testsupport::kHelvetica, 12, 208, 168, "Saltmarsh")
      .Text(testsupport::kHelvetica, 12, 208, 186, "Eastshire");
  double top = 240;
  for (const std::string& line : ocrtest::kEnglishLines) {
    page.Text(testsupport::kTimes, 12, 72, top, line);
    top += 19;
  }
  pdf.Save(dir / "form.pdf");
  ocrtest::WriteScan(dir / "form.pdf", dir / "scan.pdf");

  Ocr::RecognitionJob job;
  job.source = dir / "scan.pdf";
  job.pages = {1};
  const Ocr::RecognitionOutcome outcome = Ocr::RecognizePages(job);
  ASSERT_NE(outcome.pages.Find(1), nullptr);
  std::vector<double> across, down;  // where the rules found stand
  for (const Model::Rule& rule : outcome.pages.Find(1)->rules)
    (rule.Horizontal() ? across : down)
        .push_back(rule.Horizontal() ? rule.box.CenterY() : rule.box.CenterX());
  std::sort(across.begin(), across.end());
  std::sort(down.begin(), down.end());
  ASSERT_EQ(across.size(), rows.size());
  ASSERT_EQ(down.size(), columns.size());
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_NEAR(across[k], rows[k], 1.5);
  for (std::size_t k = 0; k < columns.size(); ++k) EXPECT_NEAR(down[k], columns[k], 1.5);

  Recording<PdfToExcelConverterBase> excel;
  excel.AddSourceFile(dir / "scan.pdf");
  excel.SetOutputDirectory(dir / "xlsx");
  excel.Convert();
  ASSERT_EQ(excel.Status(), StatusCode::Success);
  const tabletest::ReadSheet sheet = tabletest::ReadXlsx(dir / "xlsx/scan.xlsx").at(0);
  std::pair<int, int> origin{-1, -1};
  for (const auto& [at, cell] : sheet.cells)
    if (cell.text == "Applicant") origin = at;
  ASSERT_GE(origin.first, 0);
  std::string grid;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      const tabletest::ReadCell* cell = sheet.At(origin.first + r, origin.second + c);
      grid += (cell == nullptr ? "" : cell->text) + (c == 0 ? "|" : "\n");
    }
  EXPECT_EQ(grid,
            "Applicant|Northgate Harbour Trust\nAddress|12 Quay Street Saltmarsh Eastshire\n");
}

TEST_F(ScanTest, CancelDuringRecognitionLeavesNoOutput) {
  ocrtest::WriteTextPage(dir / "text.pdf", ocrtest::kEnglishLines, "F3", 12);
  ocrtest::WriteScan(dir / "text.pdf", dir / "scan.pdf");
  Recording<PdfToWordConverterBase> word;
  word.cancelAtEvent = 2;  // after two loading events, the page of recognition
  word.AddSourceFile(dir / "scan.pdf");
  word.SetOutputDirectory(dir / "out");
  word.Convert();
  EXPECT_EQ(word.Status(), StatusCode::Cancelled);
  EXPECT_TRUE(dir.List().end() == std::find(dir.List().begin(), dir.List().end(), "out") ||
              dir.List("out").empty());
}

TEST(TextRecoveryTest, LanguagesResolveToInstalledDataOrEnglish) {
  struct Case {
    std::string language;
    int engine;
    std::string expected;
    bool logged;
  };
  const std::vector<Case> cases = {
      {"", Ocr::kEngineAutomatic, "eng", false},   {"en", Ocr::kEngineLatin, "eng", false},
      {"zh", Ocr::kEngineCjk, "chi_sim", false},   {"zt", Ocr::kEngineCjk, "chi_tra", false},
      {"ja", Ocr::kEngineAutomatic, "jpn", false}, {"ko", Ocr::kEngineCjk, "kor", false},
      {"xx", Ocr::kEngineLatin, "eng", true},      {"../eng", Ocr::kEngineLatin, "eng", true},
  };
  for (const Case& c : cases) {
    LogCapture log;
    Ocr::Settings settings;
    settings.language = c.language;
    settings.engine = c.engine;
    EXPECT_EQ(Ocr::EngineLanguages(settings), c.expected) << c.language;
    EXPECT_EQ(log.Contains("English is used"), c.logged) << c.language;
  }
}

TEST(TextRecoveryTest, WhatCountsAsAScan) {
  struct Case {
    Ocr::TextSurvey survey;
    bool expected;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0.95f}, true},     // a scanned page
      {{4, 0, 0.9f}, true},      // a scan with a page number of its own
      {{400, 0, 0.95f}, false},  // a scan with a text layer
      {{300, 0, 0.f}, false},    // an ordinary text page
      {{0, 0, 0.2f}, false},     // a small picture and no text
      {{0, 0, 0.f}, false},      // an empty page
      {{20, 500, 0.f}, true},    // text whose font maps to no Unicode
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ocr::NeedsRecognition(c.survey), c.expected)
        << c.survey.usable << " " << c.survey.unusable << " " << c.survey.imageCover;
}

// Words from printed pages against what the engine read in photographs.
TEST(TextRecoveryTest, WordShapes) {
  const std::vector<std::pair<std::u32string, bool>> cases = {
      {U"Database", true},   {U"\"MUST\",", true},    {U"1,240", true}, {U"MIME-info", true},
      {U"don\u2019t", true}, {U"e.g.", true},         {U"(see", true},  {U"Stra\u00dfe", true},
      {U"\u6570", true},     {U"\u4e2d\u6587", true}, {U"=", false},    {U"\\A\\", false},
      {U"\u2014_", false},   {U"\u00a9", false},      {U"i", false},    {U"|Q)", false},
      {U"}", false},         {U"\u3002", false},      {U"2?)", false},  {U"<q", false},
  };
  for (const auto& [word, expected] : cases)
    EXPECT_EQ(Ocr::ShapedLikeWord(word), expected) << std::string(word.begin(), word.end());
}

TEST(TextRecoveryTest, WhatReadsAsText) {
  struct Case {
    Ocr::ReadingFacts facts;
    bool expected;
    const char* what;
  };
  const std::vector<Case> cases = {
      {{303, 1900, 281, 94.2}, true, "a printed page"},
      {{40, 200, 30, 74}, true, "a noisy scan"},
      {{3, 10, 3, 90}, true, "a title alone"},
      {{3, 10, 1, 46.3}, false, "a drawing board: three fragments"},
      {{71, 180, 9, 36.1}, false, "a photograph read as marks"},
      {{20, 60, 8, 70}, false, "confident marks, few of them words"},
      {{2, 12, 2, 95}, false, "two words in a picture"},
      {{0, 0, 0, 0}, false, "nothing read"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ocr::ReadsAsText(c.facts), c.expected) << c.what;
}

}  // namespace
