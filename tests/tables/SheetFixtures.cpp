/*
 * Writes test PDFs through PdfBuilder, each function laying out pages whose table structure is
 * known in advance. Texts are placed by their starting x. Right-aligned columns come from
 * subtracting a width built from Helvetica's character widths at 10 points. The y values go down
 * the page, and in ruled grids each row's text y sits 14 points below the row's top rule. Each
 * function builds its own PdfBuilder and saves it to path.
 */
#include "SheetFixtures.h"

#include <vector>

#include "PdfBuilder.h"

namespace tabletest {
namespace {

using testsupport::kCourier;
using testsupport::kHelvetica;
using testsupport::kHelveticaBold;
using testsupport::PdfBuilder;

// A grid of rules at xs and ys, each row's texts set 4 points into their
// columns; bold rows first.
void Grid(PdfBuilder::Page& page, const std::vector<double>& xs, double top, double pitch,
          const std::vector<std::vector<std::string>>& rows, int boldRows) {
  // Eight rows at pitch 20 from 600 end at 760. There is one more horizontal rule than rows, which
  // closes the grid.
  const double bottom = top + pitch * static_cast<double>(rows.size());
  for (size_t r = 0; r <= rows.size(); ++r)
    page.Line(xs.front(), top + pitch * static_cast<double>(r), xs.back(),
              top + pitch * static_cast<double>(r));
  // xs[c] is read for every text, so no row may have more entries than xs.
  for (double x : xs) page.Line(x, top, x, bottom);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].empty())
        page.Text(static_cast<int>(r) < boldRows ? kHelveticaBold : kHelvetica, 10, xs[c] + 4,
                  top + pitch * static_cast<double>(r) + 14, rows[r][c]);
}

}  // namespace

void WriteFigures(const std::string& path) {
  PdfBuilder pdf;
  auto& p1 = pdf.AddPage();
  p1.Text(kHelveticaBold, 16, 72, 72, "Quarterly figures")
      .Text(kHelvetica, 10, 72, 100, "Sales by region, in thousands of dollars.");
  // Heading rows: "Region" and "Code" go down over both, "Sales" across
  // the two years: the rules between them are left out.
  const double xs[] = {72, 192, 282, 372, 462};
  // Rules at 120 and 140 bound the first heading row and 160 closes the second; 180 to 220 close
  // the three body rows.
  const double ys[] = {120, 140, 160, 180, 200, 220};
  for (double y : ys) {
    // At 140 the rule runs only from xs[1] to xs[3], under "Sales", so Region and Code have no
    // rule between the two heading rows.
    if (y == 140)
      p1.Line(xs[1], y, xs[3], y);
    else
      p1.Line(xs[0], y, xs[4], y);
  }
  // The rule at xs[2] starts at 140, not 120. "Sales" therefore has no divider in the first
  // heading row and spans both year columns.
  for (double x : xs) p1.Line(x, x == xs[2] ? ys[1] : ys[0], x, ys[5]);
  const char* const body[3][4] = {{"North", "1,234.50", "(12.5)", "00316"},
                                  {"South", "12.5%", "$ 3,000", "2023-01-05"},
                                  {"East", "-0.25", "1.49e-12", "A-17"}};
  p1.Text(kHelveticaBold, 10, xs[0] + 4, 134, "Region")
      .Text(kHelveticaBold, 10, xs[1] + 4, 134, "Sales")
      .Text(kHelveticaBold, 10, xs[3] + 4, 134, "Code")
      .Text(kHelveticaBold, 10, xs[1] + 4, 154, "2022")
      .Text(kHelveticaBold, 10, xs[2] + 4, 154, "2023");
  // Each body text is set 4 points into its column, at ys[r + 2] + 14, below the two heading rows.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) p1.Text(kHelvetica, 10, xs[c] + 4, ys[r + 2] + 14, body[r][c]);
  p1.Text(kHelvetica, 10, 72, 250, "Figures are provisional.");

  auto& p2 = pdf.AddPage();
  // There are only three rules: the outer two 0.8 thick and the one under the heading 0.5. There
  // are no vertical rules.
  p2.Line(72, 100, 400, 100, 0.8).Line(72, 120, 400, 120, 0.5).Line(72, 200, 400, 200, 0.8);
  const char* const rows[5][3] = {{"Term", "Estimate", "Std. Error"},
                                  {"(Intercept)", "2.345", "0.120"},
                                  {"age", "-0.031", "0.004"},
                                  {"income", "1,250.5", "310.2"},
                                  {"region south", "0.80", "0.25"}};
  const double cols[] = {76, 200, 300};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c)
      p2.Text(kHelvetica, 10, cols[c], r == 0 ? 114 : 136 + 16 * (r - 1), rows[r][c]);
  pdf.Save(path);
}

void WriteRightAlignedNumbers(const std::string& path) {
  // Helvetica's widths at 10 points of what the right-aligned texts use.
  auto width = [](const std::string& text) {
    double w = 0;
    for (char c : text) {
      switch (c) {
        case '.':
        case ',':
        case 't':
          w += 2.78;
          break;
        case 'S':
          w += 6.67;
          break;
        case 'C':
          w += 7.22;
          break;
        case 'm':
          w += 8.33;
          break;
        default:  // digits and the other small letters used
          w += 5.56;
      }
    }
    return w;
  };
  auto right = [&](PdfBuilder::Page& page, double x, double top, const std::string& text) {
    // Subtracting the width makes the text end at x: "1,204.50" starts at 190 - 38.92 = 151.08.
    page.Text(kHelvetica, 10, x - width(text), top, text);
  };
  PdfBuilder pdf;
  auto& page = pdf.AddPage();
  const char* const rows[][4] = {{"Site", "", "", "Code"},
                                 {"Harbour", "1,204.50", "12", "A17"},
                                 {"Old mill", "87.25", "1,305", "B02"},
                                 {"Ridge", "3.75", "7", "C44"},
                                 {"North field", "12,660.00", "208", "D19"}};
  for (int r = 0; r < 5; ++r) {
    const double top = 120 + 16 * r;
    page.Text(kHelvetica, 10, 72, top, rows[r][0]).Text(kHelvetica, 10, 300, top, rows[r][3]);
    // Row 0 holds empty strings in the number columns; r > 0 skips them, and those headings are
    // set right separately below.
    if (r > 0) right(page, 190, top, rows[r][1]), right(page, 250, top, rows[r][2]);
  }
  // "Sum" is 6.67 + 5.56 + 8.33 = 20.56 wide and starts at 169.44. "Count" is 7.22 + 3 × 5.56 +
  // 2.78 = 26.68 wide and starts at 223.32.
  right(page, 190, 120, "Sum");
  right(page, 250, 120, "Count");
  pdf.Save(path);
}

void WriteLongTable(const std::string& path) {
  PdfBuilder pdf;
  const std::vector<double> xs = {72, 250, 400};
  auto& p1 = pdf.AddPage();
  p1.Text(kHelvetica, 10, 72, 560, "Stock at the end of the year.");
  // The heading and seven rows run from 600 to 760, near the foot, so the table continues on page
  // 2.
  Grid(p1, xs, 600, 20,
       {{"Item", "Count"},
        {"Bolts", "1,200"},
        {"Nuts", "950"},
        {"Washers", "3,400"},
        {"Screws", "780"},
        {"Rivets", "65"},
        {"Pins", "410"},
        {"Clips", "88"}},
       1);
  auto& p2 = pdf.AddPage();
  // Page 2 repeats the heading row at 72 with the same column rules, then adds two more rows.
  Grid(p2, xs, 72, 20, {{"Item", "Count"}, {"Hinges", "42"}, {"Springs", "133"}}, 1);
  pdf.Save(path);
}

void WriteCutRow(const std::string& path) {
  PdfBuilder pdf;
  const double cols[] = {72, 200, 300};
  auto row = [&](PdfBuilder::Page& page, double top, const char* const(&texts)[3]) {
    for (int c = 0; c < 3; ++c)
      if (*texts[c] != 0) page.Text(kHelvetica, 10, cols[c], top, texts[c]);
  };
  auto& p1 = pdf.AddPage();
  p1.Text(kHelvetica, 10, 72, 640, "Visits by site over the year, with the amounts spent.");
  // Rules at 680 and 699 bracket the heading set at 694. The Harbour row at 716 has no rule under
  // it on this page.
  p1.Line(66, 680, 360, 680).Line(66, 699, 360, 699);
  row(p1, 694, {"Site", "Amount", "Count"});
  row(p1, 716, {"Harbour", "1,204.50", "12"});
  auto& p2 = pdf.AddPage();
  // Empty texts in the number columns leave this row with a single cell.
  row(p2, 80, {"station", "", ""});
  row(p2, 102, {"Old mill", "87.25", "1,305"});
  // The closing rule at 110 sits just below the row at 102.
  p2.Line(66, 110, 360, 110);
  p2.Text(kHelvetica, 10, 72, 140, "The counts are those of the visitors' book.");
  pdf.Save(path);
}

void WriteHeadingAtFoot(const std::string& path) {
  PdfBuilder pdf;
  auto& p1 = pdf.AddPage();
  p1.Text(kHelvetica, 10, 72, 640, "Fitted coefficients of the model, with their errors.");
  // The heading at 714, between the rules at 700 and 719, is the last thing on page 1.
  p1.Line(66, 700, 400, 700).Line(66, 719, 400, 719);
  const double heads[] = {72, 170, 260, 340};
  const char* const names[] = {"Term", "Estimate", "Std. Error", "t value"};
  for (int c = 0; c < 4; ++c) p1.Text(kHelveticaBold, 10, heads[c], 714, names[c]);
  auto& p2 = pdf.AddPage();
  const char* const rows[][4] = {{"(Intercept)", "-6.3808", "1.5841", "-4.028"},
                                 {"speed", "17.8500", "2.2978", "7.768"},
                                 {"weight", "-13.4580", "6.7159", "-2.004"}};
  const double rights[] = {0, 235, 315, 390};  // numbers set right, digits 5.56 wide
  for (int r = 0; r < 3; ++r) {
    const double top = 84 + 16 * r;
    p2.Text(kHelvetica, 10, 72, top, rows[r][0]);
    for (int c = 1; c < 4; ++c) {
      const std::string v = rows[r][c];
      // Every character is counted at the digit width, then 2.78 is added back for the point,
      // which is half as wide. "17.8500" starts at 235 - 38.92 + 2.78 = 198.86.
      p2.Text(kHelvetica, 10, rights[c] - 5.56 * static_cast<double>(v.size()) + 2.78, top, v);
    }
  }
  // The closing rule at 122 lies below the rows at 84, 100 and 116.
  p2.Line(66, 122, 400, 122);
  p2.Text(kHelvetica, 10, 72, 150, "Errors are those of the fitted model.");
  pdf.Save(path);
}

void WriteRisingCounts(const std::string& path) {
  PdfBuilder pdf;
  auto& page = pdf.AddPage();
  const char* const rows[][3] = {{"Harbour", "1,204.50", "3"},
                                 {"Old mill", "87.25", "18"},
                                 {"Ridge", "3.75", "250"},
                                 {"North field", "12,660.00", "731"}};
  // The headings are set left at fixed x, while the columns below them are set right.
  page.Text(kHelveticaBold, 10, 72, 104, "Site")
      .Text(kHelveticaBold, 10, 232, 104, "Amount")
      .Text(kHelveticaBold, 10, 410, 104, "Visits");
  for (int r = 0; r < 4; ++r) {
    const double top = 120 + 16 * r;
    // Set right: the amounts at 270, the counts at 440 (digits 5.56 wide).
    const std::string amount = rows[r][1], count = rows[r][2];
    // There is no correction for the point here. "1,204.50" starts at 270 - 44.48 = 225.52, and
    // "731" at 440 - 16.68 = 423.32.
    page.Text(kHelvetica, 10, 72, top, rows[r][0])
        .Text(kHelvetica, 10, 270 - 5.56 * static_cast<double>(amount.size()), top, amount)
        .Text(kHelvetica, 10, 440 - 5.56 * static_cast<double>(count.size()), top, count);
  }
  pdf.Save(path);
}

void WriteTwoColumnText(const std::string& path) {
  static const char* const kWords[] = {"the",     "report", "shows",   "that",   "orders",
                                       "rose",    "in",     "every",   "region", "while",
                                       "costs",   "stayed", "close",   "to",     "plan",
                                       "despite", "late",   "freight", "and",    "weather"};
  PdfBuilder pdf;
  auto& page = pdf.AddPage();
  page.Text(kHelveticaBold, 14, 72, 72, "Annual review");
  // w keeps counting over all lines and both columns, so each line takes the next words from the
  // cycle of twenty.
  int w = 0;
  for (double x : {72.0, 320.0})
    for (int line = 0; line < 24; ++line) {
      std::string text;
      while (text.size() < 38) text += std::string(text.empty() ? "" : " ") + kWords[w++ % 20];
      // The last of each column's 24 lines, at 422, is a short closing sentence; the words built
      // for that line are still used up.
      page.Text(kHelvetica, 10, x, 100 + 14 * line, line == 23 ? "and so the year ended." : text);
    }
  pdf.Save(path);
}

void WriteCodeListing(const std::string& path) {
  PdfBuilder pdf;
  auto& p = pdf.AddPage();
  p.Text(kHelvetica, 10, 72, 100, "The model is fitted and printed as follows:");
  const char* const code[] = {"fit <- lm(weight ~ group, data = plants)",
                              "for (term in names(coef(fit))) {", "  print(term)", "}"};
  // Courier at 9 points with 11 points between lines puts them at 124, 135, 146 and 157. The third
  // line's leading spaces are its indent.
  for (int i = 0; i < 4; ++i) p.Text(kCourier, 9, 72, 124 + 11 * i, code[i]);
  p.Text(kHelvetica, 10, 72, 186, "The output shows each term of the fit.");
  pdf.Save(path);
}

}  // namespace tabletest
