// Layout analysis on hand-built page models, and the helpers the writers
// share: cases a fixture PDF shows less directly.
#include <gtest/gtest.h>

#include <map>

#include "layout/Analyse.h"
#include "layout/Paragraphs.h"
#include "layout/Running.h"
#include "model/FontNames.h"
#include "word/FontTable.h"
#include "word/WriterCommon.h"

using namespace PdfSdk;
using namespace PdfSdk::Layout;

namespace {

// A page whose characters are 0.5 em wide; text is placed by baseline.
struct PageMaker {
  // The page model that Text and Draw fill in and Analyse reads; tests set page.rules or a
  // drawing's colour on it directly when they need something the helpers do not make.
  Model::Page page;
  // A 612 by 792 point page with a single entry in its font list.
  PageMaker() {
    page.width = 612;
    page.height = 792;
    page.fonts.push_back(Model::DescribeFont("Times-Roman", false, false, false, true));
  }
  void Text(float x, float baseline, const std::string& text, float size = 10) {
    Model::TextLine line;
    // Each byte becomes one character, so a multi-byte UTF-8 sequence would give several; every
    // call in this file passes ASCII only.
    for (char c : text) {
      Model::Char ch;
      ch.code = static_cast<unsigned char>(c);
      ch.size = size;
      ch.baseline = baseline;
      // The box runs from 0.8 em above the baseline to 0.2 em below it and is half an em wide: at
      // size 10, x 72 and baseline 100 the first character covers 72..77 across and 92..102 down,
      // and the next starts at 77.
      ch.box = {x, baseline - 0.8f * size, x + 0.5f * size, baseline + 0.2f * size};
      x += 0.5f * size;
      // The line's box grows to cover every character. All characters of one call form one line,
      // so two calls on one baseline give two lines, which the gap tests rely on.
      line.box.Include(ch.box);
      line.chars.push_back(ch);
    }
    page.lines.push_back(line);
  }
  // A path covering box; rectangles and thin ones are also rules or fills,
  // as the page model keeps them.
  void Draw(Rect box, bool filled, bool rectangle = true) {
    // Every shape is kept as a drawing, stroked exactly when it is not filled; only rectangles go
    // on to the rule and fill lists below.
    Model::Drawing d;
    d.box = box;
    d.filled = filled;
    d.stroked = !filled;
    d.rectangle = rectangle;
    page.drawings.push_back(d);
    if (!rectangle) return;
    // A side of 3 points or less makes the whole box one rule, filled or not: {72, 106, 540,
    // 106.8} is a single rule 0.8 thick.
    if (std::min(box.Width(), box.Height()) <= 3) {
      page.rules.push_back({box, 0});
    } else if (filled) {
      // A larger filled rectangle becomes a fill in a fixed colour; a test that wants another
      // colour changes the drawing's colour afterwards.
      page.fills.push_back({box, 0xDDDDDD});
    } else {
      // A stroked rectangle becomes four rules 0.8 thick centred on its edges: {200, 200, 300,
      // 280} gives a top rule 199.6..200.4 across 200..300 and a left one 199.6..200.4 running
      // down 200..280.
      page.rules.push_back({{box.x0, box.y0 - 0.4f, box.x1, box.y0 + 0.4f}, 0});
      page.rules.push_back({{box.x0, box.y1 - 0.4f, box.x1, box.y1 + 0.4f}, 0});
      page.rules.push_back({{box.x0 - 0.4f, box.y0, box.x0 + 0.4f, box.y1}, 0});
      page.rules.push_back({{box.x1 - 0.4f, box.y0, box.x1 + 0.4f, box.y1}, 0});
    }
  }
  PageLayout Analyse() {
    // Prepared afresh and analysed with its own DocumentStats, so nothing one call learns carries
    // into another; the two other arguments are passed as null.
    PreparedPage prepared = Prepare(page);
    DocumentStats stats;
    return Layout::Analyse(prepared, nullptr, nullptr, stats);
  }
};

// The text of each paragraph block in layout order; tables and figures are skipped, so an index
// into this list is not a block index.
std::vector<std::string> Texts(const PageLayout& layout) {
  std::vector<std::string> out;
  for (const Block& b : layout.blocks)
    if (b.kind == BlockKind::Paragraph) out.push_back(b.paragraph.Text());
  return out;
}

TEST(ListMarker, RecognisesMarkersAndNothingElse) {
  // Each input with the kind, number format and value it must give; the last four look like
  // markers but are a section number, a year, a negative number and a word ending a sentence, and
  // must give nothing.
  struct Case {
    const char* text;
    ListKind kind;
    const char* format;
    int value;
  } cases[] = {
      {"\xE2\x80\xA2 item", ListKind::Bullet, "", 0},
      {"- item", ListKind::Bullet, "", 0},
      {"\xEF\x81\xAC item", ListKind::Bullet, "", 0},  // a symbol font's round bullet
      {"3. item", ListKind::Number, "decimal", 3},
      {"12) item", ListKind::Number, "decimal", 12},
      {"(b) item", ListKind::Number, "lowerLetter", 2},
      {"iv. item", ListKind::Number, "lowerRoman", 4},
      {"C. item", ListKind::Number, "upperLetter", 3},
      {"1.2 Scope", ListKind::None, "", 0},
      {"2020. was a year", ListKind::None, "", 0},
      {"-5 degrees", ListKind::None, "", 0},
      {"word. next", ListKind::None, "", 0},
  };
  for (const Case& c : cases) {
    ListInfo info;
    // ParseListMarker returns how many bytes the marker takes and fills info; for a recognised
    // marker the count takes in the space after it, so what is left is exactly "item".
    const size_t taken = ParseListMarker(c.text, info);
    EXPECT_EQ(info.kind, c.kind) << c.text;
    // A non-marker must take no bytes at all, not only report None.
    if (c.kind == ListKind::None) {
      EXPECT_EQ(taken, 0u) << c.text;
      continue;
    }
    EXPECT_EQ(std::string(c.text).substr(taken), "item") << c.text;
    // Format and value are compared only for numbers: "(b)" reads as the second lower-case letter,
    // "iv." as 4, "12)" as 12.
    if (c.kind == ListKind::Number) {
      EXPECT_EQ(info.numFormat, c.format) << c.text;
      EXPECT_EQ(info.value, c.value) << c.text;
    }
  }
}

TEST(ListTracker, NumbersContinueOnlyWhenTheyFollowOn) {
  // Place returns an index into Instances(); items that continue a list get the same index, and a
  // break in the count gets a new one.
  Word::ListTracker tracker;
  auto number = [](int value, int level = 0) {
    ListInfo li;
    li.kind = ListKind::Number;
    li.numFormat = "decimal";
    li.suffix = ".";
    li.value = value;
    li.level = level;
    return li;
  };
  const int a = tracker.Place(number(1));
  // 2 follows the 1 before it at level 0, so it joins that list.
  EXPECT_EQ(tracker.Place(number(2)), a);
  EXPECT_EQ(tracker.Place(number(1, 1)), a);  // nested
  // The level-0 count stands at 2, so 3 still follows on although a level-1 item came between.
  EXPECT_EQ(tracker.Place(number(3)), a);     // back out, continues
  const int b = tracker.Place(number(1));     // starts again
  EXPECT_NE(b, a);
  // 7 does not follow the 1 just placed, so a new instance begins, and its count starts at 7
  // rather than 1.
  const int c = tracker.Place(number(7));  // a gap in the numbers
  EXPECT_NE(c, b);
  EXPECT_EQ(tracker.Instances()[c].levels[0].start, 7);
  // The level text puts the level's placeholder, numbered from 1, before the suffix ".": %1 for
  // level 0, %2 for level 1.
  EXPECT_EQ(tracker.Instances()[a].levels[0].text, "%1.");
  EXPECT_EQ(tracker.Instances()[a].levels[1].text, "%2.");
  // A bullet from a symbol font's private code point shows as a bullet.
  ListInfo symbol;
  symbol.kind = ListKind::Bullet;
  symbol.marker = "\xEF\x82\xB7";
  // Only the symbol bullet's level text is checked, not which instance it lands in.
  const int d = tracker.Place(symbol);
  EXPECT_EQ(tracker.Instances()[d].levels[0].text, "\xE2\x80\xA2");
}

TEST(PageNumber, OnlyAPieceThatIsAPageNumberBecomesAField) {
  // FindPageNumber reports the value and style and, as byte offsets, where the number and any
  // total stand; a case without a total expects an empty range.
  struct Case {
    const char* text;
    bool found;
    int value;
    NumberStyle style;
    const char* number;  // the bytes taken as the number
    const char* total;
  } cases[] = {
      {"12", true, 12, NumberStyle::Arabic, "12", ""},
      {"- 7 -", true, 7, NumberStyle::Arabic, "7", ""},
      {"iv", true, 4, NumberStyle::LowerRoman, "iv", ""},
      {"XII", true, 12, NumberStyle::UpperRoman, "XII", ""},
      {"Page 7 of 12", true, 7, NumberStyle::Arabic, "7", "12"},
      {"12 / 223", true, 12, NumberStyle::Arabic, "12", "223"},
      {"\xE7\xAC\xAC 5 \xE9\xA1\xB5", true, 5, NumberStyle::Arabic, "5", ""},
      {"Chapter 17", false, 0, NumberStyle::Arabic, "", ""},
      {"Report 2017", false, 0, NumberStyle::Arabic, "", ""},
      {"mix", false, 0, NumberStyle::Arabic, "", ""},
      {"Vi", false, 0, NumberStyle::Arabic, "", ""},
  };
  // A number after a word (Chapter 17, Report 2017), a word made only of Roman letters and a Roman
  // numeral in mixed case must all be refused.
  for (const Case& c : cases) {
    PageNumberText found;
    // ASSERT rather than EXPECT: when nothing is found the offsets below mean nothing.
    ASSERT_EQ(FindPageNumber(c.text, found), c.found) << c.text;
    if (!c.found) continue;
    const std::string text = c.text;
    EXPECT_EQ(found.value, c.value) << c.text;
    EXPECT_EQ(found.style, c.style) << c.text;
    // Offsets count bytes: in "- 7 -" the number is bytes 2 to 3, and in "12 / 223" the total is
    // bytes 5 to 8.
    EXPECT_EQ(text.substr(found.begin, found.end - found.begin), c.number) << c.text;
    EXPECT_EQ(text.substr(found.totalBegin, found.totalEnd - found.totalBegin), c.total) << c.text;
  }
}

TEST(PageNumber, ASectionRenumbersWhereTheNumbersStopFollowingOn) {
  // Follows tells whether a page's printed number fits the count so far; the test advances pages
  // itself after each page, and a false answer marks where a new numbering section begins.
  Word::PageNumbering numbering;
  PageLayout page;
  EXPECT_TRUE(numbering.Follows(page));  // a title page without a number
  ++numbering.pages;
  // On the second page (pages is 1) the printed number is 2 in lower-case Roman, so the start is
  // worked back to 1 for the unnumbered first page.
  page.printedNumber = 2;
  page.numberStyle = NumberStyle::LowerRoman;
  EXPECT_TRUE(numbering.Follows(page));  // counts the title page: starts at i
  EXPECT_EQ(numbering.start, 1);
  ++numbering.pages;
  page.printedNumber = 3;
  // pages is 2 and the page prints 3: still one step on from a start of 1.
  EXPECT_TRUE(numbering.Follows(page));
  ++numbering.pages;
  // Arabic 1 on the fourth page fits neither the count nor the Roman style in use.
  page.printedNumber = 1;
  page.numberStyle = NumberStyle::Arabic;
  EXPECT_FALSE(numbering.Follows(page));  // the body starts again at 1
}

TEST(FontNames, NamesFromThePdfCannotBreakOutOfStyleSheetsOrFontTables) {
  // Quote, semicolon, colon and parentheses are dropped and the space kept, so the name can
  // neither close a quoted value nor start another declaration.
  EXPECT_EQ(Word::FontFamilyName("Evil'; background:url(x);"), "Evil backgroundurlx");
  // A plain family name passes through unchanged, spaces included.
  EXPECT_EQ(Word::FontFamilyName("Noto Sans CJK SC"), "Noto Sans CJK SC");
}

TEST(FontNames, FamiliesClassesAndStyles) {
  using Model::FontClass;
  // Each case gives DescribeFont a PostScript name, the family an embedded program names and the
  // fixed-pitch flag, and names the family, class and styles it must report.
  struct Case {
    const char* name;
    const char* program;  // family the embedded program names, "" when none
    bool fixedPitch;      // descriptor flag
    const char* family;
    FontClass fontClass;
    bool bold, italic, mono;
  } cases[] = {
      {"TimesNewRomanPS-BoldItalicMT", "", false, "Times New Roman", FontClass::Serif, true, true,
       false},
      {"Helvetica-Oblique", "", false, "Arial", FontClass::Sans, false, true, false},
      {"ArialMT", "", false, "Arial", FontClass::Sans, false, false, false},
      {"CourierNewPSMT", "", false, "Courier New", FontClass::Monospace, false, false, true},
      {"Calibri,Bold", "", false, "Calibri", FontClass::Sans, true, false, false},
      {"Boldini", "", false, "Boldini", FontClass::Sans, false, false, false},
      {"LiberationSerif-Italic", "", false, "Liberation Serif", FontClass::Serif, false, true,
       false},
      {"DejaVuSansMono", "", false, "DejaVu Sans Mono", FontClass::Monospace, false, false, true},
      // The program's family, whatever the PostScript name says.
      {"QzxBody-Regular", "Foo Sans", false, "Foo Sans", FontClass::Sans, false, false, false},
      {"WenQuanYiMicroHei", "WenQuanYi Micro Hei", false, "WenQuanYi Micro Hei", FontClass::Sans,
       false, false, false},
      // Without a program, the PostScript name stays one word.
      {"FooBarBaz-Bold", "", false, "FooBarBaz", FontClass::Sans, true, false, false},
      {"MinionPro-Regular", "MinionPro-Regular", false, "MinionPro", FontClass::Serif, false, false,
       false},
      // TeX and PostScript base families as the desktop families they stand for.
      {"CMR10", "Computer Modern", false, "Times New Roman", FontClass::Serif, false, false, false},
      {"CMBX12", "Computer Modern", false, "Times New Roman", FontClass::Serif, true, false, false},
      {"CMTT10", "Computer Modern", false, "Courier New", FontClass::Monospace, false, false, true},
      {"CMSS10", "Computer Modern", false, "Arial", FontClass::Sans, false, false, false},
      {"LMMono10-Regular", "", false, "Courier New", FontClass::Monospace, false, false, true},
      {"SFRM1000", "", false, "Times New Roman", FontClass::Serif, false, false, false},
      {"NimbusRomNo9L-Regu", "", false, "Times New Roman", FontClass::Serif, false, false, false},
      {"TeXGyrePagella-Bold", "TeX Gyre Pagella", false, "Palatino Linotype", FontClass::Serif,
       true, false, false},
      {"ZapfDingbats", "", false, "Wingdings", FontClass::Symbol, false, false, false},
      {"BeraSansMono-Bold", "", false, "Courier New", FontClass::Monospace, true, false, true},
      {"TeXPalladioL-SC", "", false, "Palatino Linotype", FontClass::Serif, false, false, false},
      {"Inconsolata-zi4r", "", false, "Courier New", FontClass::Monospace, false, false, true},
      // No name at all: the desktop family of the class the flags give.
      {"", "", true, "Courier New", FontClass::Monospace, false, false, true},
      // A fixed-pitch flag makes an unknown family monospaced, not a CJK one.
      {"QzxCode", "Qzx Code", true, "Qzx Code", FontClass::Monospace, false, false, true},
      {"SimSun", "", true, "SimSun", FontClass::Serif, false, false, true},
  };
  for (const Case& c : cases) {
    Model::FontFacts facts;
    facts.name = c.name;
    facts.programFamily = c.program;
    // The flag is only an input: SimSun with it set still comes out a serif with monospace true,
    // while an unknown family with it comes out Monospace.
    facts.monospace = c.fixedPitch;
    const Model::Font f = Model::DescribeFont(facts);
    EXPECT_EQ(f.family, c.family) << c.name;
    EXPECT_EQ(f.fontClass, c.fontClass) << c.name;
    EXPECT_EQ(f.bold, c.bold) << c.name;
    EXPECT_EQ(f.italic, c.italic) << c.name;
    EXPECT_EQ(f.monospace, c.mono) << c.name;
    // Every described font, named or not, carries a panose of size 20.
    EXPECT_EQ(f.panose.size(), 20u) << c.name;
  }
}

TEST(FontNames, EastAsianTextTakesAnEastAsianFamily) {
  // EastAsian picks the family for a script: an East Asian family is kept, a Latin one is replaced
  // according to its pitch and the script, and Latin text keeps its own family.
  Word::FontTable fonts;
  const std::string han = "\xE4\xB8\xAD\xE6\x96\x87", kana = "\xE3\x81\x8B\xE3\x81\xAA";
  struct Case {
    const char* family;
    bool mono;
    std::string text;
    const char* eastAsian;
  } cases[] = {
      {"WenQuanYi Micro Hei", false, han, "WenQuanYi Micro Hei"},
      {"Times New Roman", false, han, "SimSun"},
      {"Courier New", true, han, "NSimSun"},
      {"Times New Roman", false, kana, "MS Mincho"},
      {"", false, han, "SimSun"},
      {"Arial", false, "Latin text", "Arial"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fonts.EastAsian(c.family, c.mono, Word::ScriptOf(c.text)), c.eastAsian)
        << c.family << " " << c.text;
  // The family chosen for Chinese text carries the Chinese character set.
  const Word::FontEntry* simsun = fonts.Find("SimSun");
  ASSERT_NE(simsun, nullptr);
  EXPECT_EQ(Word::CharsetOf(*simsun), 134);
}

TEST(ReadingOrder, ColumnsAreReadOneAfterTheOther) {
  // Reading order, not baseline order, must win: the right column's first line (baseline 132)
  // stands above the left column's last (baseline 168) yet must come after it.
  PageMaker m;
  // At 14 points each character is 7 wide, so the 59-character heading spans 72..485, well past
  // the right column's start at 330.
  m.Text(72, 80, "A heading that runs across the whole width of the page body", 14);
  // Left column with five lines, right column with three, starting lower.
  for (int i = 0; i < 5; ++i)
    m.Text(72, 120 + 12 * i, "left column words line " + std::to_string(i) + " xxxx");
  for (int i = 0; i < 3; ++i)
    m.Text(330, 132 + 12 * i,
           (i == 0 ? "Right" : "right") + std::string(" column words line ") + std::to_string(i) +
               " xx");
  const auto texts = Texts(m.Analyse());
  // At least the heading and one paragraph for each column.
  ASSERT_GE(texts.size(), 3u) << ::testing::PrintToString(texts);
  EXPECT_NE(texts[0].find("A heading"), std::string::npos);
  size_t left = std::string::npos, right = std::string::npos;
  // Lines are found by content, so the check holds however they are grouped into paragraphs.
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].find("left column words line 4") != std::string::npos) left = i;
    if (texts[i].find("Right column words line 0") != std::string::npos) right = i;
  }
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(right, std::string::npos);
  EXPECT_LT(left, right);
}

// A justified paragraph whose line MuPDF splits at a sentence's wide space
// (after a footnote mark, too) stays one paragraph, whichever line it is.
TEST(ReadingOrder, OneWideGapIsNoGutter) {
  // Characters are 5 points wide: every line ends at 327.
  const char* lines[] = {"The first line of a paragraph that fills the column",
                         "and the second line goes on with more of its words.",
                         "and the third line closes the whole paragraph here."};
  for (int split = 0; split < 3; ++split) {
    // Each of the three lines in turn holds the wide gap, with and without a 7-point mark in it.
    for (bool mark : {false, true}) {
      PageMaker m;
      for (int i = 0; i < 3; ++i) {
        const float baseline = 100 + 12 * i;
        if (i != split) {
          m.Text(72, baseline, lines[i]);
          continue;
        }
        m.Text(72, baseline, "It ends a sentence.");  // up to 167
        // The mark is raised 3 points and 3.5 wide, half an em at 7 points, leaving 11.5 points
        // before 182.
        if (mark) m.Text(167, baseline - 3, "3", 7);
        // Starting at 182 after a 15-point gap, these 29 characters end at 327 like the full
        // lines.
        m.Text(182, baseline, "Then another starts just here");
      }
      const auto texts = Texts(m.Analyse());
      ASSERT_EQ(texts.size(), 1u) << split << mark << ::testing::PrintToString(texts);
      // The mark joins the sentence with no space, then one space stands for the wide gap.
      EXPECT_NE(texts[0].find(mark ? "sentence.3 Then another" : "sentence. Then another"),
                std::string::npos)
          << texts[0];
    }
  }
  // The same gap on every line is a gutter between two columns.
  PageMaker m;
  // With four lines the pieces line up as columns; the test only requires that no paragraph reads
  // across the gap.
  for (int i = 0; i < 4; ++i) {
    m.Text(72, 100 + 12 * i, "It ends a sentence.");
    m.Text(182, 100 + 12 * i, "Then another starts just here");
  }
  for (const std::string& text : Texts(m.Analyse()))
    EXPECT_EQ(text.find("sentence. Then"), std::string::npos) << text;
}

TEST(Paragraphs, RulesUnderOrThroughTextMarkIt) {
  PageMaker m;
  m.Text(72, 100, "Plain and underlined and struck words");
  // Characters are 5 points wide: "underlined" spans 122-172, "struck" 197-227.
  m.page.rules.push_back({{122, 101, 172, 101.8f}, 0});
  // The strike runs at 96.6..97.4, inside the 92..102 boxes of "struck", above its baseline.
  m.page.rules.push_back({{197, 96.6f, 227, 97.4f}, 0});
  const PageLayout layout = m.Analyse();
  ASSERT_EQ(layout.blocks.size(), 1u);
  // Runs are keyed by their text, so the test relies on runs splitting exactly where each rule
  // starts and ends.
  std::map<std::string, std::pair<bool, bool>> marks;  // run text -> underline, strike
  for (const Layout::Run& r : layout.blocks[0].paragraph.runs)
    marks[r.text] = {r.style.underline, r.style.strike};
  EXPECT_EQ(marks["underlined"], std::make_pair(true, false));
  EXPECT_EQ(marks["struck"], std::make_pair(false, true));
  // The run before the underline keeps its trailing space.
  EXPECT_EQ(marks["Plain and "], std::make_pair(false, false));
}

TEST(Paragraphs, BreaksWhereTheNextWordWouldHaveFit) {
  PageMaker m;
  // 51 characters, ending at 327: no room is left on the 255-point measure, so the next line
  // continues this paragraph.
  m.Text(72, 100, "A line that reaches across the full measure of text");
  // This line ends at 162, leaving 165 points; the next line's first word, "Another" at 35 points
  // plus a space, would have fitted, so the paragraph ends here.
  m.Text(72, 112, "Short ending line.");
  m.Text(72, 124, "Another paragraph starts here and runs a long way");
  m.Text(72, 136, "to its end.");
  const auto texts = Texts(m.Analyse());
  ASSERT_EQ(texts.size(), 2u);
  // The two lines are joined by one space.
  EXPECT_EQ(texts[0], "A line that reaches across the full measure of text Short ending line.");
}

TEST(Paragraphs, AnOverfullLineDoesNotEndItsParagraph) {
  // Full lines end at one margin; an overfull one runs five characters past
  // it (a word the typesetter could not break).
  const std::string full1 = "Some lines of this paragraph end at the right margin";
  const std::string full2 = "at the margin where the other lines of the text end.";
  const std::string overfull = "An overfull line runs on and on past the right edge of it";
  const std::string next = "A second paragraph starts here and goes on up to its";
  const struct {
    const char* what;
    std::vector<std::string> lines;
    size_t paragraphLines;  // lines of the first paragraph
  } cases[] = {
      {"the first line overfull", {overfull, full2, "to its end.", next, "end."}, 3},
      {"a middle line overfull", {full1, full2, overfull, "to its end.", next, "end."}, 4},
  };
  for (const auto& c : cases) {
    PageMaker m;
    std::string first;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      m.Text(72, 100 + 12.f * static_cast<float>(i), c.lines[i]);
      if (i < c.paragraphLines) first += (first.empty() ? "" : " ") + c.lines[i];
    }
    const auto texts = Texts(m.Analyse());
    // "to its end." is the short line that closes the first paragraph; the overfull line ends past
    // the margin but must not.
    ASSERT_EQ(texts.size(), 2u) << c.what;
    EXPECT_EQ(texts[0], first) << c.what;
  }
}

TEST(HorizontalRules, BorderTheParagraphTheyTouchOrStandAlone) {
  // Blocks as text, then "^" for a top border, "_" for a bottom one; "-"
  // is an empty paragraph drawing the rule.
  auto outline = [](const PageLayout& layout) {
    std::vector<std::string> out;
    for (const Block& b : layout.blocks) {
      if (b.kind != BlockKind::Paragraph) continue;
      const Paragraph& p = b.paragraph;
      std::string s = p.runs.empty() ? "-" : p.Text();
      if (p.borders.top.Present()) s = "^" + s;
      if (p.borders.bottom.Present()) s += "_";
      out.push_back(s);
    }
    // Running paragraphs follow, marked by where they run.
    for (const auto& [mark, running] :
         {std::pair{"header ", &layout.header}, {"footer ", &layout.footer}})
      for (const Paragraph& p : *running)
        out.push_back(mark + std::string(p.borders.top.Present() ? "^" : "") +
                      (p.runs.empty() ? "-" : p.Text()) + (p.borders.bottom.Present() ? "_" : ""));
    return out;
  };
  using Texts = std::vector<std::string>;
  const struct {
    const char* what;
    void (*build)(PageMaker&);
    Texts expected;
  } cases[] = {
      {"a rule right under a heading",
       [](PageMaker& m) {
         // At 14 points the heading's box ends at 102.8; the rule 3.2 points below becomes its
         // bottom border.
         m.Text(72, 100, "Results", 14);
         m.Draw({72, 106, 540, 106.8f}, true);
         m.Text(72, 140, "The numbers follow.");
       },
       {"Results_", "The numbers follow."}},
      {"a rule right over a paragraph",
       [](PageMaker& m) {
         m.Text(72, 100, "End of one part.");
         // The next line's top is 152 less 8, 144, four points under the rule, while the text
         // above ends at 102, so the rule is the lower paragraph's top border.
         m.Draw({72, 140, 540, 140.8f}, true);
         m.Text(72, 152, "Start of the next part.");
       },
       {"End of one part.", "^Start of the next part."}},
      {"a rule far from both",
       [](PageMaker& m) {
         m.Text(72, 100, "End of one part.");
         // 48 points under the text above and 42 over the next line's top: too far from both, so
         // an empty paragraph carries it as a bottom border.
         m.Draw({72, 150, 540, 150.8f}, true);
         m.Text(72, 200, "Start of the next part.");
       },
       {"End of one part.", "-_", "Start of the next part."}},
      {"a rule narrower than the paragraph beside it",
       [](PageMaker& m) {
         m.Text(72, 100, "A paragraph wider than the short rule under it.");
         // The rule is 78 points long under text 235 points wide, so it does not border it.
         m.Draw({72, 104, 150, 104.8f}, true);
       },
       {"A paragraph wider than the short rule under it.", "-_"}},
      {"a fraction bar between two lines",
       [](PageMaker& m) {
         m.Text(200, 100, "a + b");
         // The bar at 102.5..103 falls between the first line's box bottom at 102 and the top of
         // the "2" at 104, under text spanning 200..225.
         m.Draw({198, 102.5f, 228, 103}, true);
         m.Text(205, 112, "2");
       },
       {}},
      {"a mark shorter than a rule",
       [](PageMaker& m) {
         m.Text(72, 100, "Text with a dash drawn after it.");
         // 12 points long: too short to be a rule, it gives no paragraph and no border.
         m.Draw({72, 104, 84, 104.8f}, true);
       },
       {"Text with a dash drawn after it."}},
      // Page rules in the margins with no running text to border: drawn by
      // the header and footer, never a body paragraph after the last line.
      {"rules in the top and bottom margins",
       [](PageMaker& m) {
         // 60 lies above the first line's top at 92 and 740 below all text, so both go to the
         // running parts as empty paragraphs with a bottom border.
         m.Draw({72, 60, 540, 60.5f}, true);
         m.Text(72, 100, "Body text ends here.");
         m.Draw({72, 740, 540, 740.5f}, true);
       },
       {"Body text ends here.", "header -_", "footer -_"}},
      {"a box's closing rule in the bottom margin over the footer's",
       [](PageMaker& m) {
         m.Text(72, 690, "Last line of a boxed note.");
         // The rule at 700 sits 8 points under the last line's box bottom at 692 and closes that
         // paragraph; the one at 740 goes to the footer.
         m.Draw({72, 700, 540, 700.5f}, true);
         m.Draw({72, 740, 540, 740.5f}, true);
       },
       {"Last line of a boxed note._", "footer -_"}},
      {"a rule under the last line, far from the page's foot",
       [](PageMaker& m) {
         m.Text(72, 100, "Body text ends here.");
         // A rule at 300 on a one-line page is far from the foot and stays in the body as a lone
         // rule.
         m.Draw({72, 300, 540, 300.5f}, true);
       },
       {"Body text ends here.", "-_"}},
  };
  for (const auto& c : cases) {
    PageMaker m;
    c.build(m);
    const Texts got = outline(m.Analyse());
    // The fraction case's expected list is left empty: what becomes of its lines is left open, and
    // only border marks and a lone rule paragraph are ruled out.
    if (std::string(c.what) == "a fraction bar between two lines") {
      for (const std::string& t : got)
        EXPECT_TRUE(t.find('_') == std::string::npos && t.find('^') == std::string::npos &&
                    t != "-")
            << c.what << ": " << t;
      continue;
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(ShadedBoxes, ParagraphsInOneTintedBoxShareItsFillReachingItsEdges) {
  // The box spans 66..546 across and 120..190 down; the shading expected is the drawing's colour
  // set below, not the colour of the fill entry Draw recorded.
  PageMaker m;
  m.Text(72, 100, "Before the box.");
  m.Draw({66, 120, 546, 190}, true);
  m.page.drawings.back().color = 0xFFEECC;
  m.Text(76, 140, "First paragraph of the note.");
  m.Text(76, 172, "Second paragraph of the note.");
  m.Text(72, 230, "After the box.");
  const PageLayout layout = m.Analyse();
  std::vector<const Paragraph*> shaded, plain;
  for (const Block& b : layout.blocks)
    (b.paragraph.shading != kNoFill ? shaded : plain).push_back(&b.paragraph);
  ASSERT_EQ(shaded.size(), 2u);
  ASSERT_EQ(plain.size(), 2u);
  // Paragraphs outside the box draw no border on any side.
  for (const Paragraph* p : plain) EXPECT_FALSE(Word::DrawnBorders(*p, nullptr).Any()) << p->Text();
  // One box around both: the same spaces, and edges in the fill's colour
  // that carry it out to where the box ends.
  for (const Paragraph* p : shaded) {
    EXPECT_EQ(p->shading, 0xFFEECCu);
    const ParagraphBorders drawn = Word::DrawnBorders(*p, nullptr);
    for (const BorderLine* side : {&drawn.top, &drawn.bottom, &drawn.left, &drawn.right}) {
      EXPECT_TRUE(side->Present());
      EXPECT_EQ(side->color, 0xFFEECCu);
    }
    // Left space: the text at 76 less the box's left edge at 66, about 10.
    EXPECT_NEAR(p->borders.left.space, 10, 1.5);
    EXPECT_NEAR(p->borders.top.space, shaded[0]->borders.top.space, 0.01);
    EXPECT_NEAR(p->borders.bottom.space, shaded[0]->borders.bottom.space, 0.01);
  }
  // Top: the first line's top (baseline 140 less 0.8 em, 132) less the box top at 120, 12 points.
  EXPECT_NEAR(shaded[0]->borders.top.space, 140 - 8 - 120, 1.5);
  // Bottom: the box's bottom at 190 less the last line's box bottom (172 plus 0.2 em, 174), 16
  // points.
  EXPECT_NEAR(shaded[1]->borders.bottom.space, 190 - 172 - 2, 1.5);
}

}  // namespace

namespace {

int DrawnFigures(const PageLayout& layout) {
  int n = 0;
  // The bool adds as 0 or 1, so only figure blocks with drawn set are counted.
  for (const Block& b : layout.blocks) n += b.kind == BlockKind::Figure && b.figure.drawn;
  return n;
}

}  // namespace

TEST(DrawnFigures, WhatIsAFigureAndWhatStaysTextOrTable) {
  // Each case builds a page and states how many drawn figures and tables it must give; -1 leaves
  // the table count unchecked.
  struct Case {
    const char* what;
    void (*build)(PageMaker&);
    int figures;
    int tables;
  } cases[] = {
      {"a lone rule between paragraphs",
       [](PageMaker& m) {
         m.Text(72, 200, "First paragraph of running text.");
         m.Draw({72, 210, 540, 210.8f}, true);
         m.Text(72, 230, "Second paragraph of running text.");
       },
       0, 0},
      {"booktabs-style rules above, inside and below text rows",
       [](PageMaker& m) {
         // Three rules 228 wide at 190, 206 and 250 with two columns of text between them: no
         // figure, and whether they make a table is not checked.
         for (float y : {190.f, 206.f, 250.f}) m.Draw({72, y, 300, y + 0.5f}, true);
         m.Text(80, 202, "Name");
         m.Text(200, 202, "Count");
         m.Text(80, 220, "Apples");
         m.Text(200, 220, "12");
         m.Text(80, 240, "Pears");
         m.Text(200, 240, "7");
       },
       0, -1},
      {"a shaded box behind two lines",
       [](PageMaker& m) {
         // A filled box behind text is shading, not a picture.
         m.Draw({70, 190, 400, 226}, true);
         m.Text(76, 202, "x <- c(1, 2, 3)");
         m.Text(76, 216, "mean(x)");
       },
       0, 0},
      {"an empty box",
       [](PageMaker& m) {
         // A stroked 100 by 80 box with nothing in it is a picture.
         m.Draw({200, 200, 300, 280}, false);
       },
       1, 0},
      {"a curve with a label below",
       [](PageMaker& m) {
         // A non-rectangular path adds only a drawing; the 8-point label 10 points under it goes
         // with the figure, while the line at 400 stays text.
         m.Draw({200, 200, 400, 300}, false, false);
         m.Text(280, 310, "Beer", 8);
         m.Text(72, 400, "Text far below the drawing stays text.");
       },
       1, 0},
      {"a dot before a line of text",
       [](PageMaker& m) {
         // A 4-point dot just left of a line reads as a marker, not a figure.
         m.Draw({72, 194, 76, 198}, true, false);
         m.Text(82, 200, "An item after a drawn bullet.");
       },
       0, 0},
      {"a ruled grid holding text",
       [](PageMaker& m) {
         // Three rules across and three down with text in every cell: one table, no figure.
         for (float y : {200.f, 220.f, 240.f}) m.Draw({100, y, 300, y + 0.5f}, true);
         for (float x : {100.f, 200.f, 300.f}) m.Draw({x, 200, x + 0.5f, 240.5f}, true);
         m.Text(110, 214, "North");
         m.Text(210, 214, "120");
         m.Text(110, 234, "South");
         m.Text(210, 234, "98");
       },
       0, 1},
      {"an icon beside a titled note",
       [](PageMaker& m) {
         // The 24 by 26 path left of the text at 104 is the figure; the title and lines beside it
         // stay paragraphs.
         m.Draw({72, 196, 96, 222}, false, false);
         m.Text(104, 204, "Warning", 9);
         m.Text(104, 216, "You are expected to make good efforts to find the answers yourself.");
         m.Text(104, 228, "This text only gives starting points.");
       },
       1, 0},
  };
  for (const Case& c : cases) {
    PageMaker m;
    c.build(m);
    const PageLayout layout = m.Analyse();
    EXPECT_EQ(DrawnFigures(layout), c.figures) << c.what;
    int tables = 0;
    for (const Block& b : layout.blocks) tables += b.kind == BlockKind::Table;
    if (c.tables >= 0) {
      EXPECT_EQ(tables, c.tables) << c.what;
    }
    const std::vector<std::string> texts = Texts(layout);
    // No case may leave "Beer" as paragraph text; only the curve case has it, and there it must go
    // with the picture.
    for (const std::string& t : texts) EXPECT_EQ(t.find("Beer"), std::string::npos) << c.what;
    // rfind from position 0 tests for a prefix.
    if (std::string(c.what).rfind("a curve", 0) == 0) {
      EXPECT_EQ(texts, std::vector<std::string>{"Text far below the drawing stays text."});
    }
    // The note's title and text stay text; the picture is the icon alone.
    if (std::string(c.what).rfind("an icon", 0) == 0) {
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts.front().rfind("Warning", 0), 0u) << texts.front();
    }
  }
}
