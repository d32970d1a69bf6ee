// The table finder on hand-built pages: one table set in each style comes
// back cell for cell, and text that is no table stays text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "PageMaker.h"

using namespace PdfSdk;
using namespace tabletest;

namespace {

using Grid = std::vector<std::vector<std::string>>;

// Item left-aligned; three number columns right-aligned, the first two only
// a few points apart.
const Grid kTable = {{"Item", "Count", "Mean", "Rate"},
                     {"Alpha", "604", "44718.17", "0.25"},
                     {"Beta", "12", "5.50", "1.75"},
                     {"Gamma", "3", "120.00", "10.5"},
                     {"Delta", "9071", "2.25", "0.05"}};
constexpr float kTop = 100, kPitch = 14;
constexpr float kRight[] = {0, 170, 215, 262};

float Baseline(size_t row) { return kTop + 12 + kPitch * static_cast<float>(row); }

void SetTable(PageMaker& m, const Grid& g, bool boldHeading, float down = 0) {
  for (size_t r = 0; r < g.size(); ++r)
    for (size_t c = 0; c < g[r].size(); ++c)
      if (c == 0)
        m.Text(72, Baseline(r) + down, g[r][c], Anchor::Left, boldHeading && r == 0);
      else
        m.Text(kRight[c], Baseline(r) + down, g[r][c], Anchor::Right, boldHeading && r == 0);
}

float Bottom(const Grid& g) { return Baseline(g.size() - 1) + 5; }

struct Style {
  const char* name;
  std::function<void(PageMaker&)> draw;  // what is drawn besides the text
  bool boldHeading;
};

TEST(TableFinder, EveryStyleGivesTheSameCells) {
  const float x0 = 66, x1 = 268, head = Baseline(0) + 4, bottom = Bottom(kTable);
  const Style styles[] = {
      {"no rules", [](PageMaker&) {}, true},
      {"rules above and below the heading and at the end",
       [&](PageMaker& m) {
         m.Rule(x0, kTop, x1, kTop);
         m.Rule(x0, head, x1, head);
         m.Rule(x0, bottom, x1, bottom);
       },
       false},
      {"zebra fills",
       [&](PageMaker& m) {
         m.Fill(x0, kTop, x1, head, 0x203060);
         for (size_t r = 2; r < kTable.size(); r += 2)
           m.Fill(x0, Baseline(r) - 10, x1, Baseline(r) + 4, 0xDDEEFF);
       },
       true},
      {"a box with a rule under the heading",
       [&](PageMaker& m) {
         m.Rule(x0, kTop, x1, kTop);
         m.Rule(x0, bottom, x1, bottom);
         m.Rule(x0, kTop, x0, bottom);
         m.Rule(x1, kTop, x1, bottom);
         m.Rule(x0, head, x1, head);
       },
       false},
      {"rules between the columns and under every row, the sides open",
       [&](PageMaker& m) {
         for (size_t r = 0; r <= kTable.size(); ++r) {
           const float y = r == 0 ? kTop : Baseline(r - 1) + 4;
           m.Rule(x0, y, x1, y);
         }
         for (float x : {125.f, 172.f, 218.f}) m.Rule(x, kTop, x, bottom - 1);
       },
       false},
      {"a box with a rule between the names and the numbers only",
       [&](PageMaker& m) {
         m.Rule(x0, kTop, x1, kTop);
         m.Rule(x0, head, x1, head);
         m.Rule(x0, bottom, x1, bottom);
         for (float x : {x0, 125.f, x1}) m.Rule(x, kTop, x, bottom);
       },
       false},
      {"a full grid",
       [&](PageMaker& m) {
         for (size_t r = 0; r <= kTable.size(); ++r) {
           const float y = r == 0 ? kTop : Baseline(r - 1) + 4;
           m.Rule(x0, y, x1, y);
         }
         for (float x : {x0, 125.f, 172.f, 218.f, x1}) m.Rule(x, kTop, x, bottom - 1);
       },
       false},
  };
  for (const Style& style : styles) {
    PageMaker m;
    m.Text(72, 60, "A sentence of ordinary prose stands above the table as its caption.");
    SetTable(m, kTable, style.boldHeading);
    style.draw(m);
    m.Text(72, 220, "And more prose follows below it, in one line of body text.");
    const Layout::TableFinding found = m.Find();
    ASSERT_EQ(found.tables.size(), 1u) << style.name;
    const Layout::TableGrid& t = found.tables[0];
    EXPECT_EQ(Cells(t), kTable) << style.name;
    EXPECT_EQ(t.headingRows, 1) << style.name;
  }
}

TEST(TableFinder, RulesBecomeCellBordersAndFillsCellShading) {
  PageMaker m;
  SetTable(m, kTable, false);
  const float head = Baseline(0) + 4;
  m.Rule(66, kTop, 268, kTop);
  m.Rule(66, head, 268, head);
  m.Rule(66, Bottom(kTable), 268, Bottom(kTable));
  m.Fill(66, Baseline(2) - 10, 268, Baseline(2) + 4, 0xDDEEFF);
  const Layout::TableFinding found = m.Find();
  ASSERT_EQ(found.tables.size(), 1u);
  for (const Layout::CellArea& c : found.tables[0].cells) {
    const int want = (c.row <= 1 ? Layout::kBorderTop : 0) |
                     (c.row == 0 || c.row == 4 ? Layout::kBorderBottom : 0);
    EXPECT_EQ(c.borders, want) << c.row << "," << c.col;
    EXPECT_EQ(c.fill, c.row == 2 ? 0xDDEEFFu : 0xFFFFFFFFu) << c.row << "," << c.col;
  }
}

TEST(TableFinder, WrappedCellsAndSpanningHeadingsKeepTheirRows) {
  // Values stand on a row's first line, in its middle beside a wrapped note
  // (half a line down beside two lines, on the middle one beside three), or
  // on its last line.
  for (const float at : {0.f, 0.5f, 1.f}) {
    SCOPED_TRACE(at);
    PageMaker m;
    // A heading over the two number columns, the column names below it.
    m.Text(284, Baseline(0), "Measured", Anchor::Center, true);
    m.Text(72, Baseline(1), "Site", Anchor::Left, true);
    m.Text(130, Baseline(1), "Note", Anchor::Left, true);
    m.Text(262, Baseline(1), "Low", Anchor::Right, true);
    m.Text(310, Baseline(1), "High", Anchor::Right, true);
    const std::vector<std::vector<std::string>> notes = {
        {"dry ground near", "the river bank"},
        {"rocky"},
        {"under old trees", "by the north", "gate"}};
    constexpr float kLine = 11;
    float y = Baseline(2);
    for (size_t i = 0; i < notes.size(); ++i) {
      const float values = y + at * kLine * static_cast<float>(notes[i].size() - 1);
      m.Text(72, y, "S" + std::to_string(i + 1));
      m.Text(262, values, std::to_string(10 + i * 7), Anchor::Right);
      m.Text(310, values, std::to_string(250 + i * 31), Anchor::Right);
      for (const std::string& line : notes[i]) {
        m.Text(130, y, line);
        y += kLine;
      }
      y += kPitch - kLine;
    }
    const Layout::TableFinding found = m.Find();
    ASSERT_EQ(found.tables.size(), 1u);
    const Grid want = {{"", "", "Measured|2", ""},
                       {"Site", "Note", "Low", "High"},
                       {"S1", "dry ground near the river bank", "10", "250"},
                       {"S2", "rocky", "17", "281"},
                       {"S3", "under old trees by the north gate", "24", "312"}};
    EXPECT_EQ(Cells(found.tables[0]), want);
    EXPECT_EQ(found.tables[0].headingRows, 2);
  }
}

TEST(TableFinder, WordSpacesThatLineUpAcrossRowsSplitNoColumn) {
  // Names of two words whose spaces fall at one x on every row but one,
  // where a short name leaves a wide gap; two such tables under rules of one
  // width with a paragraph and a caption between them.
  const Grid first = {{"Item", "Count", "Mean", "Rate"},
                      {"East gate", "12", "4.50", "0.25"},
                      {"East bank", "7", "3.25", "1.75"},
                      {"Elm", "15", "2.00", "10.5"},
                      {"East field", "9", "1.75", "0.05"}};
  Grid second = first;
  second[1][0] = "West hill";
  second[3][0] = "Oak";
  PageMaker m;
  constexpr float kDown = 130;
  for (const float down : {0.f, kDown}) {
    SetTable(m, down == 0 ? first : second, false, down);
    for (const float y : {kTop, Baseline(0) + 4, Bottom(first)})
      m.Rule(66, y + down, 268, y + down);
  }
  m.Text(66, 190, "The figures of the second survey, taken a year");
  m.Text(66, 202, "later, follow in the same order and the same units.");
  m.Text(66, 216, "Table 2. The second survey.");
  const Layout::TableFinding found = m.Find();
  ASSERT_EQ(found.tables.size(), 2u);
  EXPECT_EQ(Cells(found.tables[0]), first);
  EXPECT_EQ(Cells(found.tables[1]), second);
}

TEST(TableFinder, WrappedDescriptionsUnderRulesKeepEveryValueInItsColumn) {
  // Two tables of codes, wrapped descriptions and values under one stack of
  // rules, a paragraph and its caption between them. In the first, most
  // lines go on a description; in the second, one description line runs
  // further right than the rest and its value starts further left, both
  // into the gap before the values, under the heading "Units".
  struct Entry {
    std::string code;
    std::vector<std::string> lines;
    std::string units, cost;
  };
  const std::vector<Entry> first = {
      {"K821", {"delays from the", "plan found by", "the figures"}, "288", "569.04"},
      {"K190", {"districts and", "the figures"}, "365", "282.33"},
      {"K538", {"suppliers of", "each region", "and the rest"}, "242", "534.26"}};
  const std::vector<Entry> second = {
      {"K206", {"reported and", "found by"}, "55", "625.64"},
      {"K507", {"matched the", "weather"}, "56", "256.84"},
      {"K554", {"figures of the main plan", "results"}, "463", "784.58"},
      {"K421", {"caused the", "committee"}, "3", "134.35"}};
  PageMaker m;
  float y = kTop;
  auto set = [&](const std::vector<Entry>& entries) {
    m.Rule(66, y, 320, y);
    y += 12;
    m.Text(72, y, "Code");
    m.Text(110, y, "Description");
    m.Text(262, y, "Units", Anchor::Right);
    m.Text(310, y, "Cost", Anchor::Right);
    m.Rule(66, y + 4, 320, y + 4);
    Grid want = {{"Code", "Description", "Units", "Cost"}};
    for (const Entry& e : entries) {
      y += 16;
      m.Text(72, y, e.code);
      m.Text(262, y + 1, e.units, Anchor::Right);
      m.Text(310, y + 1, e.cost, Anchor::Right);
      std::string text;
      for (const std::string& line : e.lines) {
        m.Text(110, y, line);
        text += (text.empty() ? "" : " ") + line;
        y += 11;
      }
      y -= 11;
      want.push_back({e.code, text, e.units, e.cost});
    }
    y += 6;
    m.Rule(66, y, 320, y);
    return want;
  };
  const Grid wantFirst = set(first);
  m.Text(66, y + 20, "The second survey was taken a year later and counts the");
  m.Text(66, y + 32, "same goods in the same units.");
  m.Text(66, y + 48, "Table 2. The second survey.");
  y += 56;
  const Grid wantSecond = set(second);
  const Layout::TableFinding found = m.Find();
  ASSERT_EQ(found.tables.size(), 2u);
  EXPECT_EQ(Cells(found.tables[0]), wantFirst);
  EXPECT_EQ(Cells(found.tables[1]), wantSecond);
}

TEST(TableFinder, AHeadingOverOneRowOfNumbersKeepsItsColumns) {
  // The foot of a page: a table's heading and its first row, the rest of
  // the table on the next page. The headings start their cells, the values
  // end them, so each heading stands in the gap before its value.
  PageMaker m;
  m.Text(72, 100, "The fitted model for the second sample follows.");
  const char* const heads[] = {"Term", "Estimate", "Std. Error", "t value", "Pr(>|t|)"};
  const char* const values[] = {"(Intercept)", "-6.3808", "1.5841", "-4.028", "0.4817"};
  const float right[] = {0, 200, 270, 340, 410};
  for (int c = 0; c < 5; ++c) {
    if (c == 0) {
      m.Text(72, 124, heads[c]);
      m.Text(72, 148, values[c]);
    } else {
      m.Text(right[c] - 66, 124, heads[c]);
      m.Text(right[c], 148, values[c], Anchor::Right);
    }
  }
  const Layout::TableFinding found = m.Find();
  ASSERT_EQ(found.tables.size(), 1u);
  EXPECT_EQ(Cells(found.tables[0]),
            (Grid{{"Term", "Estimate", "Std. Error", "t value", "Pr(>|t|)"},
                  {"(Intercept)", "-6.3808", "1.5841", "-4.028", "0.4817"}}));
}

// The foot of a page holds a table's heading, ruled above and below, and
// its first row; the rest is on the next page. The rules are the table's.
TEST(TableFinder, AHeadingRuledOffOverOneRowTakesItsRules) {
  PageMaker m;
  m.Text(72, 60, "A sentence of ordinary prose stands above the table as its caption.");
  const Grid two = {{"Term", "Estimate", "Std. Error"}, {"(Intercept)", "-6.3808", "1.5841"}};
  for (size_t r = 0; r < 2; ++r)
    for (size_t c = 0; c < 3; ++c)
      m.Text(72 + 80.f * static_cast<float>(c), Baseline(r), two[r][c]);
  const float head = Baseline(0) + 4;
  m.Rule(60, kTop, 300, kTop);
  m.Rule(60, head, 300, head);
  const Layout::TableFinding found = m.Find();
  ASSERT_EQ(found.tables.size(), 1u);
  const Layout::TableGrid& t = found.tables[0];
  EXPECT_EQ(Cells(t), two);
  EXPECT_EQ(t.headingRows, 1);
  EXPECT_NEAR(t.Box().y0, kTop, 0.5);
  EXPECT_NEAR(t.Box().x0, 60, 0.5);
  EXPECT_NEAR(t.Box().x1, 300, 0.5);
  for (const Layout::CellArea& cell : t.cells)
    EXPECT_EQ(cell.borders,
              cell.row == 0 ? Layout::kBorderTop | Layout::kBorderBottom : Layout::kBorderTop);
}

// Rows at the top of a page go on with the table that ended the page before
// when they keep to its columns: a single row, and the rest of a name the
// page end cut off. Text that does not keep to them stays text.
TEST(TableFinder, RowsAtThePageTopGoOnWithTheTableAbove) {
  PageMaker first;
  SetTable(first, kTable, true);
  const std::vector<float> open = first.Find().tables.at(0).xs;
  struct Case {
    const char* name;
    std::function<void(PageMaker&)> set;
    Grid want;  // empty: no table
  } cases[] = {
      {"a cut name and one row",
       [](PageMaker& m) {
         m.Text(72, 80, "point");
         m.Text(72, 94, "Epsilon");
         m.Text(kRight[1], 94, "77", Anchor::Right);
         m.Text(kRight[2], 94, "3.50", Anchor::Right);
         m.Text(kRight[3], 94, "0.10", Anchor::Right);
         m.Text(72, 140, "A paragraph of prose follows the end of the table on this page.");
       },
       {{"point", "", "", ""}, {"Epsilon", "77", "3.50", "0.10"}}},
      {"prose",
       [](PageMaker& m) {
         m.Text(72, 80, "Results");
         m.Text(72, 100, "A paragraph of prose starts the page, in lines that run on");
         m.Text(72, 112, "across the whole width where the table had its columns.");
       },
       {}},
      {"a table of two columns elsewhere",
       [](PageMaker& m) {
         for (int r = 0; r < 2; ++r) {
           m.Text(72, 80 + 14.f * r, "Key " + std::to_string(r));
           m.Text(140, 80 + 14.f * r, "value " + std::to_string(r));
         }
       },
       {}},
  };
  for (const Case& c : cases) {
    PageMaker m;
    c.set(m);
    const Layout::TableFinding found = m.Find(open);
    if (c.want.empty()) {
      EXPECT_TRUE(found.tables.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(found.tables.size(), 1u) << c.name;
    EXPECT_EQ(Cells(found.tables[0]), c.want) << c.name;
    EXPECT_EQ(found.tables[0].headingRows, 0) << c.name;
    EXPECT_TRUE(PageMaker(m).Find().tables.empty()) << c.name << ": without the page before";
  }
}

// The last row's values are the widest of their columns and stand so close
// that the row reads as one piece of text: still a row of the table.
TEST(TableFinder, ALastRowSetCloseIsStillARow) {
  const Grid g = {{"Item", "N", "Mean", "Rate"},
                  {"Alpha", "604", "2.25", "0.25"},
                  {"Beta", "12", "5.50", "1.75"},
                  {"Gamma", "7", "120.00", "10.5"},
                  {"Gamma-Delta", "90712", "44718.17", "10.50"}};
  std::vector<float> xs{72};
  for (size_t c = 0; c + 1 < g.back().size(); ++c)
    xs.push_back(xs.back() + PageMaker::Width(g.back()[c]) + 4);
  PageMaker m;
  for (size_t r = 0; r < g.size(); ++r)
    for (size_t c = 0; c < g[r].size(); ++c) m.Text(xs[c], Baseline(r), g[r][c]);
  m.Text(72, Baseline(g.size()) + 20, "A line of prose follows the table after a gap.");
  const Layout::TableFinding found = m.Find();
  ASSERT_EQ(found.tables.size(), 1u);
  EXPECT_EQ(Cells(found.tables[0]), g);
}

TEST(TableFinder, AHeadingOverItsOwnColumnSpansNoBlankBesideIt) {
  // A table of a statistics package: the heading over the row names is
  // blank, the next heading stands right-aligned over its narrow column of
  // counts, close to the bound with the blank, as narrow as the counts or
  // wider and reaching into the gap before them.
  for (const char* head : {"Df", "Count"}) {
    SCOPED_TRACE(head);
    const Grid want = {{"", head, "Sum Sq", "Mean Sq"},
                       {"sex", "1", "75.37", "75.37"},
                       {"ethnicty", "3", "2572.15", "857.38"},
                       {"Residuals", "93", "18682.87", "200.89"}};
    const float right[] = {0, 150, 210, 262};
    PageMaker m;
    for (size_t r = 0; r < want.size(); ++r)
      for (size_t c = 0; c < want[r].size(); ++c)
        if (!want[r][c].empty())
          m.Text(c == 0 ? 72 : right[c], Baseline(r), want[r][c],
                 c == 0 ? Anchor::Left : Anchor::Right);
    for (const float y : {kTop, Baseline(0) + 4, Bottom(want)}) m.Rule(66, y, 268, y);
    const Layout::TableFinding found = m.Find();
    ASSERT_EQ(found.tables.size(), 1u);
    EXPECT_EQ(Cells(found.tables[0]), want);
  }
}

TEST(TableFinder, AWordRunningPastItsColumnsRuleStaysWhole) {
  // A package name wider than its ruled column runs on over the rule; the
  // next column's text starts right after it, or is drawn over its end.
  const float rule = 72 + PageMaker::Width("unattended-upgr");
  for (const float gap : {2.f, -8.f}) {
    SCOPED_TRACE(gap);
    PageMaker m;
    const float second = 72 + PageMaker::Width("unattended-upgrades") + gap;
    m.Text(72, 112, "package");
    m.Text(rule + 6, 112, "popcon");
    m.Text(72, 126, "unattended-upgrades");
    m.Text(second, 126, "V:182");
    m.Text(72, 140, "apt");
    m.Text(rule + 6, 140, "V:893");
    for (const float y : {100.f, 116.f, 130.f, 144.f}) m.Rule(66, y, 300, y);
    for (const float x : {66.f, rule, 300.f}) m.Rule(x, 100, x, 144);
    const Layout::TableFinding found = m.Find();
    ASSERT_EQ(found.tables.size(), 1u);
    EXPECT_EQ(Cells(found.tables[0]),
              (Grid{{"package", "popcon"}, {"unattended-upgrades", "V:182"}, {"apt", "V:893"}}));
  }
}

TEST(TableFinder, ACrossTabulationRuledOffAtItsRowNamesKeepsEveryLabelColumn) {
  // A flat contingency table: the names of the row variables and of the
  // column variables in columns of their own, the column labels (numbers
  // among them) set left over counts set right, one vertical rule after the
  // names, rules above, under the headings and at the end. A sentence and a
  // narrower table of its own rules follow close below.
  const Grid wide = {{"", "", "Cylinders", "four", "", "six", ""},
                     {"", "", "Transmission", "0", "1", "0", "1"},
                     {"V/S", "Gears", "", "", "", "", ""},
                     {"0", "3", "", "0", "0", "12", "0"},
                     {"", "4", "", "0", "2", "0", "1"},
                     {"1", "3", "", "1", "0", "2", "0"},
                     {"", "4", "", "2", "6", "0", "0"}};
  // A column of counts is as wide as its widest label or count.
  float left[7] = {72, 102, 140, 216}, width[7] = {};
  for (size_t c = 3; c < 7; ++c) {
    for (const auto& row : wide) width[c] = std::max(width[c], PageMaker::Width(row[c]));
    if (c > 3) left[c] = left[c - 1] + width[c - 1] + 12;
  }
  PageMaker m;
  for (size_t r = 0; r < wide.size(); ++r)
    for (size_t c = 0; c < wide[r].size(); ++c) {
      if (wide[r][c].empty()) continue;
      if (c < 3 || r < 3)
        m.Text(left[c], Baseline(r), wide[r][c]);
      else
        m.Text(left[c] + width[c], Baseline(r), wide[r][c], Anchor::Right);
    }
  const float x1 = left[6] + width[6] + 6;
  for (const float y : {kTop, Baseline(2) + 4, Bottom(wide)}) m.Rule(66, y, x1, y);
  m.Rule(210, kTop, 210, Bottom(wide));
  const float below = Bottom(wide) + 30;
  m.Text(72, below - 12, "The same counts in the compact form:");
  const Grid narrow = {
      {"Gears", "Count", "Share"}, {"3", "15", "0.47"}, {"4", "12", "0.38"}, {"5", "5", "0.16"}};
  for (size_t r = 0; r < narrow.size(); ++r) {
    const float y = below + 12 + kPitch * static_cast<float>(r);
    m.Text(72, y, narrow[r][0]);
    m.Text(150, y, narrow[r][1], Anchor::Right);
    m.Text(200, y, narrow[r][2], Anchor::Right);
  }
  for (const float y : {below, below + 16, below + 12 + kPitch * 3 + 5}) m.Rule(66, y, 206, y);
  Layout::TableFinding found = m.Find();
  ASSERT_EQ(found.tables.size(), 2u);
  std::sort(found.tables.begin(), found.tables.end(),
            [](const auto& a, const auto& b) { return a.ys.front() < b.ys.front(); });
  EXPECT_EQ(Cells(found.tables[0]), wide);
  EXPECT_EQ(found.tables[0].headingRows, 3);
  EXPECT_EQ(Cells(found.tables[1]), narrow);
}

TEST(TableFinder, HeadingsTurnedUpThePageStandInOneRowOverTheirColumns) {
  // Labels of different lengths turned to fit narrow columns, each reading
  // up from the rule under the headings.
  const Grid want = {{"Country", "Exports", "Imports", "Balance", "Share of trade"},
                     {"Norway", "120.5", "88.1", "32.4", "0.31"},
                     {"Chile", "74.0", "69.9", "4.1", "0.12"},
                     {"Kenya", "6.7", "18.2", "-11.5", "0.02"}};
  const float right[] = {0, 150, 185, 220, 255};
  const float foot = 180;
  PageMaker m;
  for (size_t c = 0; c < want[0].size(); ++c)
    m.Upward(c == 0 ? 72 : right[c] - 10, foot, want[0][c]);
  for (size_t r = 1; r < want.size(); ++r)
    for (size_t c = 0; c < want[r].size(); ++c) {
      const float y = foot + 4 + kPitch * static_cast<float>(r);
      if (c == 0)
        m.Text(72, y, want[r][c]);
      else
        m.Text(right[c], y, want[r][c], Anchor::Right);
    }
  for (const float y : {100.f, foot + 4, foot + 10 + kPitch * 3}) m.Rule(66, y, 261, y);
  const Layout::TableFinding found = m.Find();
  ASSERT_EQ(found.tables.size(), 1u);
  EXPECT_EQ(Cells(found.tables[0]), want);
  EXPECT_EQ(found.tables[0].headingRows, 1);
}

TEST(TableFinder, TwoTablesOfOneWidthWithASpaceBetweenStayTwo) {
  // Two tables with rules above, under the heading and at the end, one
  // under the other; between them nothing of the page's text (a listing or
  // a drawing stands there), or one sentence wider than the tables, its
  // spaces wide as in justified text.
  for (const bool sentence : {false, true}) {
    SCOPED_TRACE(sentence);
    PageMaker m;
    SetTable(m, kTable, false);
    const float gap = Bottom(kTable) + 40 - kTop;
    SetTable(m, kTable, false, gap);
    for (const float down : {0.f, gap})
      for (const float y : {kTop, Baseline(0) + 4, Bottom(kTable)})
        m.Rule(66, y + down, 268, y + down);
    if (sentence) {
      float x = 72;
      for (const char* word : {"The", "same", "figures", "after", "the", "second", "review:"}) {
        m.Text(x, Bottom(kTable) + 22, word);
        x += PageMaker::Width(word) + 4.2f;
      }
    }
    const Layout::TableFinding found = m.Find();
    ASSERT_EQ(found.tables.size(), 2u);
    for (const Layout::TableGrid& t : found.tables) EXPECT_EQ(Cells(t), kTable);
  }
}

TEST(TableFinder, TextThatIsNoTableStaysText) {
  struct Case {
    const char* name;
    std::function<void(PageMaker&)> set;
    size_t drawings;
  } cases[] = {
      {"two columns of prose",
       [](PageMaker& m) {
         for (int i = 0; i < 12; ++i) {
           m.Text(72, 100 + 12.f * i, "words of the left column run on in this line");
           m.Text(320, 100 + 12.f * i, "while the right column tells another story");
         }
       },
       0},
      {"a numbered list",
       [](PageMaker& m) {
         for (int i = 0; i < 6; ++i) {
           m.Text(72, 100 + 14.f * i, std::to_string(i + 1) + ".");
           m.Text(90, 100 + 14.f * i, "an item of the list");
         }
       },
       0},
      {"a code listing",
       [](PageMaker& m) {
         m.Courier(72, 100, "int total = 0;");
         m.Courier(72, 111, "for (i = 1; i < n; i++)");
         m.Courier(96, 122, "total += v[i];    /* sum */");
         m.Courier(72, 133, "return total;     /* done */");
       },
       0},
      {"an index in two columns",
       [](PageMaker& m) {
         const char* const entries[] = {"asn1Coding program", "asn1Decoding program",
                                        "ASN.1 schema", "Future developments", "Header file"};
         for (int i = 0; i < 5; ++i)
           for (float x : {72.f, 320.f}) {
             const float y = 100 + 12.f * i;
             m.Text(x, y, entries[i]);
             m.Text(x + 110, y, ". . . . . . . . . . . .");
             m.Text(x + 210, y, std::to_string(3 * i + 2), Anchor::Right);
           }
       },
       0},
      {"a line of words ruled above and below, prose under it",
       [](PageMaker& m) {
         m.Rule(66, 100, 400, 100);
         m.Rule(66, 120, 400, 120);
         for (float x : {72.f, 170.f, 260.f}) m.Text(x, 114, x < 100 ? "Term" : "Estimate");
         m.Text(72, 150, "A paragraph of prose follows under the ruled line of words.");
       },
       0},
      {"boxes with nothing inside",
       [](PageMaker& m) {
         m.Text(72, 90, "Figure 1: the plant.");
         for (float x : {72.f, 200.f}) {
           m.Rule(x, 100, x + 100, 100);
           m.Rule(x, 160, x + 100, 160);
           m.Rule(x, 100, x, 160);
           m.Rule(x + 100, 100, x + 100, 160);
         }
       },
       2},
  };
  for (const Case& c : cases) {
    PageMaker m;
    c.set(m);
    const Layout::TableFinding found = m.Find();
    EXPECT_TRUE(found.tables.empty()) << c.name;
    EXPECT_EQ(found.drawings.size(), c.drawings) << c.name;
  }
}

TEST(TableFinder, ABoxHoldingTextIsAOneCellTable) {
  PageMaker m;
  m.Rule(66, 100, 400, 100);
  m.Rule(66, 140, 400, 140);
  m.Rule(66, 100, 66, 140);
  m.Rule(400, 100, 400, 140);
  m.Text(72, 115, "Note: a framed remark that runs over");
  m.Text(72, 128, "two lines of text.");
  const Layout::TableFinding found = m.Find();
  ASSERT_EQ(found.tables.size(), 1u);
  EXPECT_EQ(Cells(found.tables[0]),
            (Grid{{"Note: a framed remark that runs over two lines of text."}}));
}

}  // namespace
