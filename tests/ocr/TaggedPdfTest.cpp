// Tagged PDF output: the structure tree an independent reader finds, tied
// to the page content, which looks as before.
#include <gtest/gtest.h>

#include <sstream>

#include "PdfBuilder.h"
#include "PdfFixtures.h"
#include "Recording.h"
#include "ScanFixtures.h"
#include "TestDir.h"
#include "pdfsdk/PdfConverters.h"
#include "pdfsdk/Status.h"

using namespace PdfSdk;
using ocrtest::Quote;
using ocrtest::Shell;
using testsupport::Recording;
using testsupport::TestDir;

namespace {

// The structure as structure_tree.py prints it, one trimmed line each.
std::vector<std::string> Structure(const std::string& pdf) {
  const std::string out =
      Shell("/usr/bin/python3 " + Quote(STRUCTURE_TREE_SCRIPT) + " " + Quote(pdf)).second;
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line.substr(line.find_first_not_of(' ')));
  return lines;
}

// Page `page` of pdf as poppler draws it (gray, 40 dpi).
std::string Render(const std::string& pdf, int page) {
  const std::string prefix = pdf + ".p" + std::to_string(page);
  const std::string n = std::to_string(page);
  Shell("pdftoppm -r 40 -gray -singlefile -f " + n + " -l " + n + " " + Quote(pdf) + " " +
        Quote(prefix));
  return testsupport::ReadAll(prefix + ".pgm");
}

// A report of two pages: headings, a paragraph, a ruled table with a
// heading row, a picture and a chart with their captions, a running footer.
void WriteReport(const std::string& path) {
  testsupport::PdfBuilder pdf;
  const int map = pdf.AddImage(testsupport::Pattern(60, 40, 3, 5));
  auto& first = pdf.AddPage();
  first.Text(testsupport::kHelveticaBold, 22, 72, 72, "Harbour Report");
  first.Text(testsupport::kTimes, 11, 72, 110,
             "The harbour authority keeps records of every vessel that");
  first.Text(testsupport::kTimes, 11, 72, 124,
             "enters the northern basin, with its tonnage and the berth");
  first.Text(testsupport::kTimes, 11, 72, 138, "it was given on arrival.");
  first.Text(testsupport::kHelveticaBold, 15, 72, 180, "Traffic by berth");
  const std::vector<std::vector<std::string>> rows = {{"Berth", "Vessels", "Tonnage"},
                                                      {"North quay", "1,240", "86,500"},
                                                      {"Salt pier", "395", "12,075"}};
  const double xs[] = {72, 200, 300, 400};
  for (std::size_t r = 0; r <= rows.size(); ++r)
    first.Line(xs[0], 200 + 20.0 * static_cast<double>(r), xs[3],
               200 + 20.0 * static_cast<double>(r));
  for (const double x : xs) first.Line(x, 200, x, 260);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < 3; ++c)
      first.Text(r == 0 ? testsupport::kHelveticaBold : testsupport::kHelvetica, 10, xs[c] + 4,
                 214 + 20.0 * static_cast<double>(r), rows[r][c]);
  // Drawn by a form whose box is the whole page, as many producers write
  // placed pictures.
  first.BeginForm().Image(map, 72, 300, 240, 160).EndForm();
  first.Text(testsupport::kTimes, 10, 72, 476, "Figure 1: Map of the northern basin");
  first.Text(testsupport::kHelvetica, 9, 300, 760, "Harbour Report - page 1");
  auto& second = pdf.AddPage();
  second.Text(testsupport::kTimes, 11, 72, 72, "Records are kept for seven years.");
  // A bar chart drawn with paths, on a frame.
  std::string chart = "0.2 0.4 0.7 rg\n";
  for (int bar = 0; bar < 6; ++bar)
    chart += std::to_string(100 + 40 * bar) + " 560 24 " + std::to_string(40 + 25 * (bar % 3)) +
             " re f\n";
  second.Operators(chart + "0 G 1 w 90 550 m 90 700 l 350 550 m 90 550 l S\n");
  second.Text(testsupport::kTimes, 10, 72, 260, "Figure 2: Berths in use by month");
  second.Text(testsupport::kHelvetica, 9, 300, 760, "Harbour Report - page 2");
  pdf.Save(path);
}

// Whether lines hold the wanted ones in this order (others may stand
// between). A wanted line "H*: text" stands for a heading of any level.
testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                 const std::vector<std::string>& wanted) {
  std::size_t at = 0;
  for (const std::string& want : wanted) {
    const bool anyHeading = want.rfind("H*", 0) == 0;
    while (at < lines.size()) {
      const std::string& line = lines[at++];
      if (anyHeading ? (line.size() > 2 && line[0] == 'H' && std::isdigit(line[1]) &&
                        line.substr(2) == want.substr(2))
                     : line == want)
        break;
      if (at == lines.size()) {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return testing::AssertionFailure() << "missing \"" << want << "\" in\n" << all;
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST(TaggedPdfTest, StructureFollowsTheLayoutAndTheContentStaysTheSame) {
  TestDir dir;
  WriteReport(dir / "report.pdf");
  Recording<PdfToPdfConverterBase> tagged;
  tagged.SetCreateTags(true);
  tagged.AddSourceFile(dir / "report.pdf");
  tagged.Convert();
  ASSERT_EQ(tagged.Status(), StatusCode::Success);
  const std::string out = tagged.Result().GetPaths().at(0);
  EXPECT_EQ(out, dir / "report-tagged.pdf");

  const std::vector<std::string> lines = Structure(out);
  EXPECT_TRUE(InOrder(lines, {"marked true",
                              "lang en",
                              "Document",
                              "H*: Harbour Report",
                              "P: The harbour authority keeps records of every vessel that enters "
                              "the northern basin, with its tonnage and the berth it was given on "
                              "arrival.",
                              "H*: Traffic by berth",
                              "Table",
                              "TR",
                              "TH: Berth",
                              "TH: Vessels",
                              "TH: Tonnage",
                              "TR",
                              "TD: North quay",
                              "TD: 1,240",
                              "TD: 86,500",
                              "TR",
                              "TD: Salt pier",
                              "TD: 395",
                              "TD: 12,075",
                              "Figure: <form> [Figure 1: Map of the northern basin]",
                              "Caption: Figure 1: Map of the northern basin",
                              "P: Records are kept for seven years.",
                              "Figure: <drawing> [Figure 2: Berths in use by month]",
                              "Caption: Figure 2: Berths in use by month"}));
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
    // Everything drawn is either structure or an artifact.
    EXPECT_EQ(line.rfind("unmarked", 0), std::string::npos) << line;
    // The running footer is page furniture.
    if (line.find("page 1") != std::string::npos) {
      EXPECT_EQ(line.rfind("artifact:", 0), 0u) << line;
    }
  }

  EXPECT_EQ(Shell("qpdf --check " + Quote(out)).first, 0);
  // Marking the content changes nothing a reader draws or extracts.
  for (const int page : {1, 2}) {
    const std::string drawn = Render(out, page);
    EXPECT_FALSE(drawn.empty());
    EXPECT_TRUE(drawn == Render(dir / "report.pdf", page)) << "page " << page << " looks different";
  }
  EXPECT_EQ(Shell("pdftotext -layout " + Quote(out) + " -").second,
            Shell("pdftotext -layout " + Quote(dir / "report.pdf") + " -").second);
}

}  // namespace
