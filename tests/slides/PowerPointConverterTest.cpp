// The presentation converter on a small deck of known content: what a user
// finds when opening the slides.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "OoxmlPackage.h"
#include "PdfBuilder.h"
#include "PdfFixtures.h"
#include "TestDir.h"
#include "pdfsdk/PowerPointConverter.h"
#include "pdfsdk/Status.h"

using namespace PdfSdk;
using testsupport::TestDir;

namespace {

constexpr double kEmu = 12700;  // per point

class Recording : public PdfToPowerPointConverterBase {
 public:
  std::vector<ProgressEventArgs> events;
  int cancelAtPage = -1;
  int Status() const { return GetResults().at(0).Status(); }
  std::string Path() const {
    const auto& paths = GetResults().at(0).GetPaths();
    return paths.empty() ? std::string() : paths.front();
  }

 protected:
  void OnProgress(const ProgressEventArgs& args) override {
    events.push_back(args);
    if (args.StatusDescription == kPhasePage && args.Progress == cancelAtPage) Cancel();
  }
};

// Page 1 (720 x 540, a slide's shape): a blue box, a title, three bullets,
// a paragraph whose first line ends in a split word, a picture, an image
// seen through a soft mask and a label turned upwards. Page 2 (Letter, portrait): a line of text
// and a ruled table of 2 x 2 cells.
void WriteDeck(const std::string& path) {
  testsupport::PdfBuilder pdf;
  const int picture = pdf.AddImage(64, 48, testsupport::Pattern(64, 48));
  testsupport::TestImage masked = testsupport::Pattern(32, 32, 3, 7);
  masked.alpha = testsupport::AlphaRamp(32, 32);
  const int faded = pdf.AddImage(masked);
  auto& slide = pdf.AddPage(720, 540);
  slide.Operators("0.2 0.4 0.8 rg 40 440 200 60 re f 0 g")
      .Text(testsupport::kHelveticaBold, 28, 60, 130, "Quarterly Review")
      .Text(testsupport::kHelvetica, 18, 60, 200, "\xE2\x80\xA2 First point")
      .Text(testsupport::kHelvetica, 18, 60, 226, "\xE2\x80\xA2 Second point")
      .Text(testsupport::kHelvetica, 18, 60, 252, "\xE2\x80\xA2 Third point")
      .Text(testsupport::kHelvetica, 14, 60, 320, "The figures show a steady conver-")
      .Text(testsupport::kHelvetica, 14, 60, 337, "sion of leads into orders.")
      .Image(picture, 400, 180, 240, 180)
      .Image(faded, 420, 400, 100, 80)
      .TurnedText(testsupport::kHelvetica, 10, 700, 100, "Turned label");
  auto& page = pdf.AddPage(612, 792);
  page.Text(testsupport::kHelvetica, 12, 72, 90, "Second page");
  for (double y : {120.0, 150.0, 180.0}) page.Line(72, y, 372, y, 1);
  for (double x : {72.0, 222.0, 372.0}) page.Line(x, 120, x, 180, 1);
  page.Text(testsupport::kHelvetica, 11, 80, 140, "Region")
      .Text(testsupport::kHelvetica, 11, 230, 140, "Sales")
      .Text(testsupport::kHelvetica, 11, 80, 170, "North")
      .Text(testsupport::kHelvetica, 11, 230, 170, "1200");
  pdf.Save(path);
}

std::string TextOf(pugi::xml_node n) {
  std::string out;
  auto nodes = n.select_nodes(".//a:t|.//a:br");
  nodes.sort();  // a union comes unordered
  for (pugi::xpath_node d : nodes) {
    if (std::string(d.node().name()) == "a:br") out += "\n";
    out += d.node().text().get();
  }
  return out;
}

double Points(pugi::xml_attribute a) { return a.as_llong() / kEmu; }

struct Box {
  double x, y, w, h;
};

Box BoxOf(pugi::xml_node shape) {
  pugi::xml_node xfrm = shape.select_node(".//a:xfrm|.//p:xfrm").node();
  return {Points(xfrm.child("a:off").attribute("x")), Points(xfrm.child("a:off").attribute("y")),
          Points(xfrm.child("a:ext").attribute("cx")), Points(xfrm.child("a:ext").attribute("cy"))};
}

class Deck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TestDir;
    WriteDeck(*dir_ / "deck.pdf");
    Recording c;
    c.AddSourceFile(*dir_ / "deck.pdf");
    c.SetOutputDirectory(*dir_ / "out");
    c.Convert();
    ASSERT_EQ(c.Status(), StatusCode::Success);
    path_ = c.Path();
    parts_ = testsupport::ReadZip(path_);
    for (int i = 0; i < 2; ++i)
      slides_[i].load_string(
          parts_.at("ppt/slides/slide" + std::to_string(i + 1) + ".xml").c_str());
  }
  static void TearDownTestSuite() { delete dir_; }

  static pugi::xml_node TextBox(int slide, const std::string& text) {
    for (pugi::xpath_node sp : slides_[slide].select_nodes("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox='1']"))
      if (TextOf(sp.node()).find(text) != std::string::npos) return sp.node();
    return {};
  }

  static inline TestDir* dir_ = nullptr;
  static inline std::string path_;
  static inline std::map<std::string, std::string> parts_;
  static inline pugi::xml_document slides_[2];
};

TEST_F(Deck, OneSlidePerPageInASoundPackageNamedAfterTheSource) {
  EXPECT_EQ(path_, *dir_ / "out/deck.pptx");
  testsupport::ExpectSoundPackage(parts_, "ppt/presentation.xml");
  EXPECT_EQ(parts_.count("ppt/slides/slide3.xml"), 0u);
  pugi::xml_document presentation;
  presentation.load_string(parts_.at("ppt/presentation.xml").c_str());
  pugi::xml_node root = presentation.child("p:presentation");
  EXPECT_EQ(root.child("p:sldIdLst").select_nodes("p:sldId").size(), 2u);
  // The slides take the first page's size.
  EXPECT_EQ(root.child("p:sldSz").attribute("cx").as_llong(), 720 * 12700);
  EXPECT_EQ(root.child("p:sldSz").attribute("cy").as_llong(), 540 * 12700);
}

TEST_F(Deck, TextBoxesStandWhereTheTextStoodInItsStyle) {
  struct Case {
    const char* text;
    double x, baseline, size;
    bool bold;
  };
  for (const Case& c :
       {Case{"Quarterly Review", 60, 130, 28, true}, Case{"Second point", 60, 226, 18, false},
        Case{"leads into orders", 60, 320, 14, false}}) {
    SCOPED_TRACE(c.text);
    pugi::xml_node box = TextBox(0, c.text);
    ASSERT_TRUE(box);
    const Box b = BoxOf(box);
    EXPECT_NEAR(b.x, c.x, 1.5);
    // The box starts above its first baseline by most of an em.
    EXPECT_GT(c.baseline - b.y, 0.6 * c.size);
    EXPECT_LT(c.baseline - b.y, 1.3 * c.size);
    pugi::xml_node run = box.select_node(".//a:r/a:rPr").node();
    EXPECT_EQ(run.attribute("sz").as_int(), static_cast<int>(c.size * 100));
    EXPECT_EQ(run.attribute("b").as_bool(), c.bold);
  }
}

TEST_F(Deck, ListsAndLineBreaksAreKept) {
  pugi::xml_node item = TextBox(0, "First point");
  ASSERT_TRUE(item);
  EXPECT_EQ(TextOf(item), "First point");  // the marker is the paragraph's bullet
  EXPECT_STREQ(item.select_node(".//a:pPr/a:buChar").node().attribute("char").value(),
               "\xE2\x80\xA2");
  // The split word keeps its hyphen at the line end where the page broke it.
  EXPECT_EQ(TextOf(TextBox(0, "leads")),
            "The figures show a steady conver-\nsion of leads into orders.");
}

TEST_F(Deck, ImagesAndBoxesBecomeObjectsTheRestTheBackground) {
  const auto pictures = slides_[0].select_nodes("//p:pic");
  ASSERT_EQ(pictures.size(), 1u);
  const Box pic = BoxOf(pictures.first().node());
  EXPECT_NEAR(pic.x, 400, 0.5);
  EXPECT_NEAR(pic.y, 180, 0.5);
  EXPECT_NEAR(pic.w, 240, 0.5);
  EXPECT_NEAR(pic.h, 180, 0.5);
  const auto shapes = slides_[0].select_nodes(
      "//p:sp[p:spPr/a:prstGeom/@prst='rect' and "
      "not(p:nvSpPr/p:cNvSpPr/@txBox)]");
  ASSERT_EQ(shapes.size(), 1u);
  const Box rect = BoxOf(shapes.first().node());
  EXPECT_NEAR(rect.x, 40, 0.5);
  EXPECT_NEAR(rect.y, 40, 0.5);
  EXPECT_STREQ(shapes.first().node().select_node(".//a:srgbClr").node().attribute("val").value(),
               "3366CC");
  // The image seen through a soft mask and the turned label have no editable
  // form: they are in the slide's background picture, not in text boxes.
  EXPECT_TRUE(slides_[0].select_node("//p:cSld/p:bg/p:bgPr/a:blipFill/a:blip"));
  EXPECT_EQ(parts_.at("ppt/slides/slide1.xml").find("Turned"), std::string::npos);
  // The second page draws nothing but text and its table's rules.
  EXPECT_FALSE(slides_[1].select_node("//p:bg"));
}

TEST_F(Deck, APageOfAnotherSizeIsScaledIntoItsSlide) {
  pugi::xml_node box = TextBox(1, "Second page");
  ASSERT_TRUE(box);
  const double scale = std::min(720.0 / 612, 540.0 / 792);
  const double dx = (720 - 612 * scale) / 2;
  EXPECT_NEAR(BoxOf(box).x, dx + 72 * scale, 1.0);
  EXPECT_EQ(box.select_node(".//a:rPr").node().attribute("sz").as_int(),
            static_cast<int>(std::lround(12 * scale * 100)));
}

TEST_F(Deck, RuledTableBecomesATableWithItsBorders) {
  pugi::xml_node table = slides_[1].select_node("//p:graphicFrame//a:tbl").node();
  ASSERT_TRUE(table);
  const auto rows = table.select_nodes("a:tr");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(table.select_nodes("a:tblGrid/a:gridCol").size(), 2u);
  EXPECT_EQ(TextOf(rows.first().node()), "RegionSales");
  EXPECT_NE(TextOf(table).find("1200"), std::string::npos);
  // The rules drawn for the table are its borders, not loose lines.
  EXPECT_TRUE(table.select_node(".//a:tcPr/a:lnT/a:solidFill"));
  EXPECT_FALSE(slides_[1].select_node("//p:sp[p:spPr/a:prstGeom/@prst='line']"));
}

// Converts the one-page PDF at dir/name and returns its slide.
pugi::xml_document ConvertedSlide(const TestDir& dir, const std::string& name) {
  Recording c;
  c.AddSourceFile(dir / name);
  c.SetOutputDirectory(dir / "out");
  c.Convert();
  pugi::xml_document slide;
  EXPECT_EQ(c.Status(), StatusCode::Success);
  if (c.Status() == StatusCode::Success)
    slide.load_string(testsupport::ReadZip(c.Path()).at("ppt/slides/slide1.xml").c_str());
  return slide;
}

bool HasTextBox(const pugi::xml_document& slide, const std::string& text) {
  for (pugi::xpath_node sp : slide.select_nodes("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox='1']"))
    if (TextOf(sp.node()) == text) return true;
  return false;
}

// A bar chart whose one bar is cut by a triangle (no editable form), and a
// heat map of 168 small squares (too many shapes to edit): both become
// pictures of their own, nothing goes into the background, the plain bars
// and axes stay shapes and every label stays text.
TEST(PowerPointConverter, DrawnFiguresBecomePicturesAndKeepTheirLabelsAsText) {
  TestDir dir;
  testsupport::PdfBuilder pdf;
  auto& page = pdf.AddPage(720, 540);
  page.Text(testsupport::kHelveticaBold, 24, 80, 60, "Results")
      .Operators(
          "0 g 1 w 80 300 m 80 460 l S 80 300 m 320 300 l S "
          "0.8 0.2 0.2 rg 100 300 40 100 re f 160 300 40 140 re f 220 300 40 60 re f "
          "q 270 302 m 310 302 l 290 360 l h W n 0.2 0.6 0.2 rg 270 302 40 58 re f Q 0 g");
  for (const auto& [x, label] : {std::pair{112.0, "Q1"}, {172.0, "Q2"}, {232.0, "Q3"}})
    page.Text(testsupport::kHelvetica, 9, x, 252, label);
  std::string squares;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 14; ++c)
      squares += std::to_string((r * 14 + c) % 10 / 10.0) + " 0.3 0.5 rg " +
                 std::to_string(420 + 9 * c) + " " + std::to_string(280 + 9 * r) + " 8 8 re f ";
  page.Operators(squares + "0 g");
  pdf.Save(dir / "chart.pdf");

  const pugi::xml_document slide = ConvertedSlide(dir, "chart.pdf");

  EXPECT_FALSE(slide.select_node("//p:bg"));
  const auto pictures = slide.select_nodes("//p:pic");
  ASSERT_EQ(pictures.size(), 2u);
  const Box triangle = BoxOf(pictures[0].node());
  EXPECT_NEAR(triangle.x, 270, 1);
  EXPECT_NEAR(triangle.y, 540 - 360, 1);
  EXPECT_NEAR(triangle.w, 40, 1);
  EXPECT_NEAR(triangle.h, 58, 1);
  const Box heatMap = BoxOf(pictures[1].node());
  EXPECT_NEAR(heatMap.x, 420, 1);
  EXPECT_NEAR(heatMap.w, 9 * 13 + 8, 1);
  EXPECT_EQ(slide
                .select_nodes("//p:sp[p:spPr/a:prstGeom/@prst='rect' and "
                              "not(p:nvSpPr/p:cNvSpPr/@txBox)]")
                .size(),
            3u);
  EXPECT_EQ(slide.select_nodes("//p:sp[p:spPr/a:prstGeom/@prst='line']").size(), 2u);
  for (const char* label : {"Results", "Q1", "Q2", "Q3"})
    EXPECT_TRUE(HasTextBox(slide, label)) << label;
}

// A table set with rules above and below its heading and at its end: a
// table frame whose edges are the finder's, drawn as the page drew them,
// with its heading row marked; a box around a single block of text stays a
// shape with a text box.
TEST(PowerPointConverter, TablesTakeTheFindersEdgesAndHeadingRow) {
  TestDir dir;
  testsupport::PdfBuilder pdf;
  auto& page = pdf.AddPage(720, 540);
  const char* cells[4][3] = {{"Region", "Units", "Share"},
                             {"North", "1200", "40%"},
                             {"South", "900", "30%"},
                             {"West", "900", "30%"}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      page.Text(testsupport::kHelvetica, 12, 80 + 120 * c, 120 + 20 * r, cells[r][c]);
  page.Line(72, 104, 400, 104, 1.5).Line(72, 125, 400, 125, 0.5).Line(72, 185, 400, 185, 1.5);
  page.Operators("0.5 w 72 80 m 400 80 l 400 40 l 72 40 l h S")
      .Text(testsupport::kHelvetica, 12, 80, 485, "A note standing in a box of its own.");
  pdf.Save(dir / "table.pdf");

  const pugi::xml_document slide = ConvertedSlide(dir, "table.pdf");

  const auto tables = slide.select_nodes("//p:graphicFrame//a:tbl");
  ASSERT_EQ(tables.size(), 1u);
  const pugi::xml_node table = tables.first().node();
  EXPECT_TRUE(table.child("a:tblPr").attribute("firstRow").as_bool());
  const auto rows = table.select_nodes("a:tr");
  ASSERT_EQ(rows.size(), 4u);
  auto drawn = [](pugi::xml_node row, const char* side) {
    return row.select_node((std::string("a:tc[1]/a:tcPr/") + side + "/a:solidFill").c_str()).node();
  };
  EXPECT_TRUE(drawn(rows[0].node(), "a:lnT"));
  EXPECT_TRUE(drawn(rows[0].node(), "a:lnB"));
  EXPECT_FALSE(drawn(rows[1].node(), "a:lnB"));
  EXPECT_TRUE(drawn(rows[3].node(), "a:lnB"));
  EXPECT_FALSE(drawn(rows[0].node(), "a:lnL"));
  EXPECT_NEAR(Points(rows[0].node().select_node("a:tc[1]/a:tcPr/a:lnT").node().attribute("w")), 1.5,
              0.1);
  // The rules are the frame's, not loose lines besides it.
  EXPECT_FALSE(slide.select_node("//p:sp[p:spPr/a:prstGeom/@prst='line']"));
  EXPECT_TRUE(HasTextBox(slide, "A note standing in a box of its own."));
}

// Numbers set to the right of ruled cells keep their distance from the
// right edge, centred headings their centre, names their left distance.
TEST(PowerPointConverter, CellTextKeepsItsMarginOnTheSideItIsSetTo) {
  TestDir dir;
  testsupport::PdfBuilder pdf;
  auto& page = pdf.AddPage(720, 540);
  const double xs[] = {72, 192, 292, 392};
  for (double y : {100.0, 125.0, 150.0, 175.0}) page.Line(xs[0], y, xs[3], y, 0.75);
  for (double x : xs) page.Line(x, 100, x, 175, 0.75);
  // Helvetica's digits are 0.556 em wide: "1200" at 12 points is 26.7 points.
  const double digit = 0.556 * 12;
  page.Text(testsupport::kHelveticaBold, 12, 78, 117, "Region")
      .Text(testsupport::kHelveticaBold, 12, 242 - 2 * digit, 117, "2024")
      .Text(testsupport::kHelveticaBold, 12, 342 - 2 * digit, 117, "2025");
  const char* rows[2][3] = {{"North", "1200", "1340"}, {"South", "980", "875"}};
  for (int r = 0; r < 2; ++r) {
    const double top = 142 + 25 * r;
    page.Text(testsupport::kHelvetica, 12, 78, top, rows[r][0]);
    for (int c = 1; c < 3; ++c)
      page.Text(testsupport::kHelvetica, 12, xs[c + 1] - 6 - digit * std::strlen(rows[r][c]), top,
                rows[r][c]);
  }
  pdf.Save(dir / "cells.pdf");

  const pugi::xml_document slide = ConvertedSlide(dir, "cells.pdf");

  struct Case {
    const char* text;
    const char* align;
    double left, right;          // the cell's edges
    double textLeft, textRight;  // where the text stood
  };
  const Case cases[] = {
      {"Region", "l", 72, 192, 78, 0},
      {"2024", "ctr", 192, 292, 242 - 2 * digit, 242 + 2 * digit},
      {"1200", "r", 192, 292, 0, 286},
      {"875", "r", 292, 392, 0, 386},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const pugi::xml_node cell =
        slide.select_node(("//a:tc[.//a:t='" + std::string(c.text) + "']").c_str()).node();
    ASSERT_TRUE(cell);
    EXPECT_STREQ(cell.select_node(".//a:pPr/@algn").attribute().value(), c.align);
    const double marL = Points(cell.child("a:tcPr").attribute("marL"));
    const double marR = Points(cell.child("a:tcPr").attribute("marR"));
    if (c.textLeft > 0 && c.textRight > 0) {  // centred: the middle stays
      EXPECT_NEAR((c.left + marL + c.right - marR) / 2, (c.textLeft + c.textRight) / 2, 1);
      EXPECT_GT(c.textLeft - (c.left + marL), 2);  // room to set it wider
    } else if (c.textLeft > 0) {
      EXPECT_NEAR(c.left + marL, c.textLeft, 1);
    } else {
      EXPECT_NEAR(c.right - marR, c.textRight, 1);
      // All the room on the left to set it wider: a number that fitted its
      // cell to the point would wrap on a rounding.
      EXPECT_NEAR(marL, 0, 0.1);
    }
  }
}

// Text a line sets far apart (a number in a circle, then its heading) stays
// one box and keeps its place through a tab stop where the page put it;
// words spaced as words keep their blanks.
TEST(PowerPointConverter, TextSetApartInALineKeepsItsPlace) {
  TestDir dir;
  testsupport::PdfBuilder pdf;
  pdf.AddPage(720, 540)
      .Text(testsupport::kHelveticaBold, 18, 100, 100, "1")
      .Text(testsupport::kHelveticaBold, 22, 135, 100, "Lorem ipsum")
      .Text(testsupport::kHelveticaBold, 18, 100, 200, "2.4")
      .Text(testsupport::kHelvetica, 14, 160, 200, "Dolor sit amet")
      .Text(testsupport::kHelvetica, 14, 100, 300, "Consectetur adipiscing elit");
  pdf.Save(dir / "apart.pdf");

  const pugi::xml_document slide = ConvertedSlide(dir, "apart.pdf");

  struct Case {
    const char* text;
    double x;
    double tab;  // where the tab stop stands in the box, 0 for none
  };
  for (const Case& c : {Case{"1\tLorem ipsum", 100, 35}, Case{"2.4\tDolor sit amet", 100, 60},
                        Case{"Consectetur adipiscing elit", 100, 0}}) {
    SCOPED_TRACE(c.text);
    pugi::xml_node box;
    for (pugi::xpath_node sp : slide.select_nodes("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox='1']"))
      if (TextOf(sp.node()) == c.text) box = sp.node();
    ASSERT_TRUE(box);
    EXPECT_NEAR(BoxOf(box).x, c.x, 1);
    const auto stops = box.select_nodes(".//a:tabLst/a:tab");
    if (c.tab == 0) {
      EXPECT_TRUE(stops.empty());
      continue;
    }
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NEAR(Points(stops.first().node().attribute("pos")), c.tab, 1);
  }
}

// A code listing is one text box where it stood, with its line breaks,
// leading blanks and blank line.
TEST(PowerPointConverter, CodeListingKeepsItsLines) {
  TestDir dir;
  testsupport::PdfBuilder pdf;
  // Courier 12 is 7.2 points a character; rows 14 points apart, one left blank.
  pdf.AddPage(720, 540)
      .Text(testsupport::kTimes, 14, 72, 100, "The function below adds the prices.")
      .Text(testsupport::kCourier, 12, 72, 130, "def total(items):")
      .Text(testsupport::kCourier, 12, 100.8, 144, "s = 0")
      .Text(testsupport::kCourier, 12, 100.8, 158, "return s")
      .Text(testsupport::kCourier, 12, 72, 186, "x = total(cart)")
      .Text(testsupport::kTimes, 14, 72, 220, "It returns the total.");
  pdf.Save(dir / "code.pdf");

  const pugi::xml_document slide = ConvertedSlide(dir, "code.pdf");

  pugi::xml_node listing;
  for (pugi::xpath_node sp : slide.select_nodes("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox='1']"))
    if (TextOf(sp.node()).rfind("def", 0) == 0) listing = sp.node();
  ASSERT_TRUE(listing);
  EXPECT_EQ(TextOf(listing), "def total(items):\n    s = 0\n    return s\n\nx = total(cart)");
  EXPECT_NEAR(BoxOf(listing).x, 72, 1);
  EXPECT_NEAR(BoxOf(listing).y, 130 - 0.8 * 14, 1.5);  // the first baseline where it was
}

// Text whose lines run to one right edge, with a line a little short of it
// and more room after it (two paragraphs the page set without an indent):
// each ends where the page ended it, its lines spaced to their width and set
// from the left, and the second stands as far below.
TEST(PowerPointConverter, JustifiedTextKeepsItsShortLinesAndParagraphRoom) {
  TestDir dir;
  testsupport::PdfBuilder pdf;
  const std::string full = "The quarterly figures show a steady growth of sales";
  struct Line {
    std::string text;
    double top;
  };
  // Times 11 on a 13.2 point step; 4 points more before the second paragraph.
  const std::string nearlyFull = "The quarterly figures show a steady growth in all";
  const std::vector<Line> lines = {{full, 100},   {full, 113.2}, {nearlyFull, 126.4},
                                   {full, 143.6}, {full, 156.8}, {"and in the next year.", 170}};
  auto& page = pdf.AddPage(720, 540);
  for (const Line& l : lines) page.Text(testsupport::kTimes, 11, 72, l.top, l.text);
  pdf.Save(dir / "justified.pdf");

  const pugi::xml_document slide = ConvertedSlide(dir, "justified.pdf");

  std::vector<pugi::xml_node> paragraphs;
  std::vector<double> tops;  // the top of each paragraph's box
  for (pugi::xpath_node sp : slide.select_nodes("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox='1']"))
    for (pugi::xpath_node para : sp.node().select_nodes(".//a:p")) {
      paragraphs.push_back(para.node());
      tops.push_back(BoxOf(sp.node()).y);
    }
  ASSERT_EQ(paragraphs.size(), 2u);
  const std::string first = TextOf(paragraphs[0]);
  EXPECT_EQ(first.substr(first.size() - nearlyFull.size()), nearlyFull);
  for (pugi::xml_node para : paragraphs)
    EXPECT_STREQ(para.child("a:pPr").attribute("algn").value(), "l") << TextOf(para);
  // In one box the room is space before; in two, the second box stands lower.
  const double room =
      tops[1] == tops[0]
          ? paragraphs[1].select_node("a:pPr/a:spcBef/a:spcPts/@val").attribute().as_double() / 100
          : tops[1] - tops[0] - 3 * 13.2;
  EXPECT_NEAR(room, 4.0, 0.6);
}

// Text the page paints at constant opacity over a coloured band, or in a
// ruled table, keeps its colour and its transparency; text painted opaque
// has none.
TEST(PowerPointConverter, FadedTextKeepsItsTransparency) {
  TestDir dir;
  testsupport::PdfBuilder pdf;
  const std::string faded = pdf.AddOpacity(0.4);
  auto& page = pdf.AddPage(720, 540);
  page.Operators("0.1 0.3 0.6 rg 0 380 720 160 re f 0 g")
      .Text(testsupport::kHelveticaBold, 28, 72, 100, "Opaque title")
      .Operators("q /" + faded + " gs 1 1 1 rg")
      .Text(testsupport::kHelvetica, 20, 72, 450, "A faded caption")
      .Operators("Q");
  for (double y : {180.0, 210.0, 240.0}) page.Line(72, y, 372, y, 1);
  for (double x : {72.0, 222.0, 372.0}) page.Line(x, 180, x, 240, 1);
  page.Text(testsupport::kHelvetica, 12, 80, 200, "Region")
      .Text(testsupport::kHelvetica, 12, 230, 200, "Sales")
      .Text(testsupport::kHelvetica, 12, 80, 230, "North")
      .Operators("q /" + faded + " gs 0 0 1 rg")
      .Text(testsupport::kHelvetica, 12, 230, 230, "Pending")
      .Operators("Q");
  pdf.Save(dir / "faded.pdf");

  const pugi::xml_document slide = ConvertedSlide(dir, "faded.pdf");

  struct Case {
    const char* text;
    const char* colour;
    int alpha;  // thousandths of a percent, 0 for none
  };
  ASSERT_TRUE(slide.select_node("//a:tbl"));
  for (const Case& c : {Case{"Opaque title", "000000", 0}, Case{"A faded caption", "FFFFFF", 40000},
                        Case{"North", "000000", 0}, Case{"Pending", "0000FF", 40000}}) {
    SCOPED_TRACE(c.text);
    pugi::xml_node run =
        slide.select_node(("//a:r[a:t='" + std::string(c.text) + "']").c_str()).node();
    ASSERT_TRUE(run);
    const pugi::xml_node colour = run.select_node("a:rPr/a:solidFill/a:srgbClr").node();
    EXPECT_STREQ(colour.attribute("val").value(), c.colour);
    EXPECT_EQ(colour.child("a:alpha").attribute("val").as_int(), c.alpha);
  }
}

// Text in a face of other widths than the one it is drawn in on the slide
// (a TeX font shown in the serif desktop face; every glyph of the test font
// is half an em wide, "little title" in the serif face 0.308 em on average)
// is spaced out so it takes the width it took; text already in a face of
// those widths, and faces whose widths are unknown, keep their spacing.
TEST(PowerPointConverter, CharacterSpacingKeepsTheSourceWidths) {
  TestDir dir;
  testsupport::PdfBuilder pdf;
  const std::string tex = pdf.AddFont("CMR10", {}, 34);
  const std::string other = pdf.AddFont("QzxDisplay", {}, 32);
  pdf.AddPage(720, 540)
      .Text(tex.c_str(), 20, 72, 100, "little title")
      .Text(testsupport::kHelvetica, 20, 72, 200, "Helvetica text")
      .Text(testsupport::kCourier, 20, 72, 300, "Fixed pitch")
      .Text(other.c_str(), 20, 72, 400, "Own face");
  pdf.Save(dir / "spacing.pdf");

  const pugi::xml_document slide = ConvertedSlide(dir, "spacing.pdf");

  struct Case {
    const char* text;
    int spacing;  // hundredths of a point after each character
  };
  for (const Case& c : {Case{"little title", 384}, Case{"Helvetica text", 0},
                        Case{"Fixed pitch", 0}, Case{"Own face", 0}}) {
    SCOPED_TRACE(c.text);
    const pugi::xml_node run =
        slide.select_node(("//a:r[a:t='" + std::string(c.text) + "']").c_str()).node();
    ASSERT_TRUE(run);
    EXPECT_NEAR(run.child("a:rPr").attribute("spc").as_int(), c.spacing, 3);
  }
}

// A band painted by an axial shading inside a rectangular clip, a square
// painted by a radial one and a triangle the axial one is seen through
// become shapes with gradient fills where they stood
// (red to blue from left to right; white at the square's centre to green at
// the circle of the shading, the corners beyond it green too);
// nothing is left for a background picture.
TEST(PowerPointConverter, ShadingsBecomeGradientFills) {
  TestDir dir;
  testsupport::PdfBuilder pdf;
  const std::string function = "/Function << /FunctionType 2 /Domain [0 1] /N 1 ";
  const std::string axial = pdf.AddShading(
      "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [72 0 372 0] /Extend [true true] " + function +
      "/C0 [1 0 0] /C1 [0 0 1] >>");
  const std::string radial = pdf.AddShading(
      "/ShadingType 3 /ColorSpace /DeviceRGB /Coords [500 150 0 500 150 100] "
      "/Extend [false true] " +
      function + "/C0 [1 1 1] /C1 [0 1 0] >>");
  pdf.AddPage(720, 540)
      .Operators("q 72 340 300 100 re W n /" + axial + " sh Q")
      .Operators("q 400 50 200 200 re W n /" + radial + " sh Q")
      .Operators("q 100 50 m 250 50 l 175 200 l h W n /" + axial + " sh Q")
      .Text(testsupport::kHelvetica, 14, 72, 480, "Two gradients");
  pdf.Save(dir / "shadings.pdf");

  const pugi::xml_document slide = ConvertedSlide(dir, "shadings.pdf");

  const auto fills = slide.select_nodes("//p:sp[p:spPr/a:gradFill]");
  ASSERT_EQ(fills.size(), 3u);
  // The shading seen through a triangle is a triangle.
  const pugi::xml_node triangle = fills[2].node();
  EXPECT_EQ(triangle.select_nodes(".//a:custGeom//a:lnTo").size(), 2u);
  const Box outline = BoxOf(triangle);
  EXPECT_NEAR(outline.x, 100, 0.5);
  EXPECT_NEAR(outline.y, 340, 0.5);
  EXPECT_NEAR(outline.w, 150, 0.5);
  EXPECT_NEAR(outline.h, 150, 0.5);
  struct Case {
    Box box;
    const char *first, *last;
    bool radial;
  };
  const Case cases[] = {{{72, 100, 300, 100}, "FF0000", "0000FF", false},
                        {{400, 290, 200, 200}, "FFFFFF", "00FF00", true}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const pugi::xml_node sp = fills[i].node();
    const Box box = BoxOf(sp);
    EXPECT_NEAR(box.x, cases[i].box.x, 0.5);
    EXPECT_NEAR(box.y, cases[i].box.y, 0.5);
    EXPECT_NEAR(box.w, cases[i].box.w, 0.5);
    EXPECT_NEAR(box.h, cases[i].box.h, 0.5);
    const auto stops = sp.select_nodes(".//a:gsLst/a:gs/a:srgbClr/@val");
    ASSERT_GE(stops.size(), 2u);
    EXPECT_STREQ(stops.first().attribute().value(), cases[i].first);
    EXPECT_STREQ(stops[stops.size() - 1].attribute().value(), cases[i].last);
    if (cases[i].radial) {
      const pugi::xml_node to = sp.select_node(".//a:path[@path='circle']/a:fillToRect").node();
      ASSERT_TRUE(to);
      for (const char* side : {"l", "t", "r", "b"})
        EXPECT_NEAR(to.attribute(side).as_int(), 50000, 500) << side;
      // The stops run out to the square's corners: the shading's circle
      // (radius 100) turns green at 100 / 141 of the way.
      const auto green = sp.select_node(".//a:gs[a:srgbClr/@val='00FF00']/@pos");
      EXPECT_NEAR(green.attribute().as_int(), 70711, 1600);
    } else {
      EXPECT_EQ(sp.select_node(".//a:lin/@ang").attribute().as_int(), 0);
    }
  }
  EXPECT_FALSE(slide.select_node("//p:bg//a:blipFill"));
  EXPECT_TRUE(HasTextBox(slide, "Two gradients"));
}

// A knockout group (as office suites export gradients) holds a gradient
// drawn as bands that overlap by a tenth of a point at fractions of a pixel,
// and a row of hairlines (0.1 pt): all of it goes into the background
// picture, where the bands meet without a lighter seam and the hairlines
// show as lines, as viewers draw them, not as a faint haze.
TEST(PowerPointConverter, BackgroundPictureDrawsBandsWithoutSeamsAndHairlinesAsLines) {
  TestDir dir;
  testsupport::PdfBuilder pdf;
  auto& page = pdf.AddPage(720, 540);
  page.BeginForm("/K true");
  std::string ops;
  constexpr int kBands = 40;
  constexpr double kBand = 4.117;
  for (int i = 0; i < kBands; ++i) {
    const double grey = 0.3 + 0.2 * i / kBands;
    ops += std::to_string(grey) + " g 40 " + std::to_string(75 + i * kBand) + " 640 " +
           std::to_string(kBand + 0.1) + " re f\n";
  }
  ops += "0.1 w 0 G";
  for (int k = 0; k < 10; ++k)
    ops += " " + std::to_string(100.37 + 40 * k) + " 300 m " + std::to_string(100.37 + 40 * k) +
           " 500 l S";
  page.Operators(ops).EndForm().Text(testsupport::kHelvetica, 14, 40, 30, "Bands");
  pdf.Save(dir / "bands.pdf");

  Recording c;
  c.AddSourceFile(dir / "bands.pdf");
  c.SetOutputDirectory(dir / "out");
  c.Convert();
  ASSERT_EQ(c.Status(), StatusCode::Success);
  const auto parts = testsupport::ReadZip(c.Path());
  pugi::xml_document rels;
  rels.load_string(parts.at("ppt/slides/_rels/slide1.xml.rels").c_str());
  pugi::xml_document slide;
  slide.load_string(parts.at("ppt/slides/slide1.xml").c_str());
  const std::string id = slide.select_node("//p:bg//a:blip/@r:embed").attribute().value();
  ASSERT_FALSE(id.empty());
  std::string target =
      rels.select_node(("//*[@Id='" + id + "']/@Target").c_str()).attribute().value();
  ASSERT_EQ(target.rfind("../media/", 0), 0u);
  target = "ppt/" + target.substr(3);
  ASSERT_EQ(target.substr(target.size() - 4), ".png");
  { std::ofstream(dir / "background.png", std::ios::binary) << parts.at(target); }
  const testsupport::PngPixels png = testsupport::ReadPng(dir / "background.png");
  ASSERT_GE(png.channels, 3);
  const double scale = png.width / 720.0;
  auto red = [&](double x, double y) {
    const auto px = static_cast<std::size_t>(std::lround(x * scale));
    const auto py = static_cast<std::size_t>(std::lround(y * scale));
    return static_cast<int>(
        png.samples[(py * static_cast<std::size_t>(png.width) + px) * png.channels]);
  };
  // Down the bands (page space y from 75 up; the image's rows from the top),
  // no row is lighter than the lightest band.
  const int lightest = static_cast<int>(std::lround(0.5 * 255));
  int worst = 0;
  for (double top = 540 - 75 - kBands * kBand + 1; top < 540 - 75 - 1; top += 1 / scale)
    worst = std::max(worst, red(360, top));
  EXPECT_LE(worst, lightest + 3);
  // Across each hairline, a pixel wide line: dark, at worst shared by two
  // pixels (a tenth of a point alone would leave them near white).
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    int darkest = 255;
    for (double x = 100.37 + 40 * k - 2; x < 100.37 + 40 * k + 2; x += 1 / scale)
      darkest = std::min(darkest, red(x, 140));
    EXPECT_LT(darkest, 150);
  }
}

// Text with a grey shadow drawn first, 2 to 3 points off (a heading, and a
// large number whose shadow MuPDF reads into the number's own line), and a
// word made bold by drawing it twice: each is one text, in the colour drawn
// on top.
TEST(PowerPointConverter, TextDrawnAgainOverItselfIsOneText) {
  TestDir dir;
  testsupport::PdfBuilder pdf;
  pdf.AddPage(720, 540)
      .Operators("0.75 g")
      .Text(testsupport::kHelveticaBold, 28, 62, 102, "Quarterly Review")
      .Operators("0 g")
      .Text(testsupport::kHelveticaBold, 28, 60, 100, "Quarterly Review")
      .Operators("0.75 g")
      .Text(testsupport::kHelvetica, 60, 63, 243, "7")
      .Operators("0 g")
      .Text(testsupport::kHelvetica, 60, 60, 240, "7")
      .Text(testsupport::kHelvetica, 18, 160, 230, "Sales")
      .Text(testsupport::kHelvetica, 18, 160.3, 230, "Sales")
      .Text(testsupport::kHelvetica, 18, 60, 330, "Every word once");
  pdf.Save(dir / "shadows.pdf");

  const pugi::xml_document slide = ConvertedSlide(dir, "shadows.pdf");

  std::vector<std::string> texts;
  for (pugi::xpath_node sp : slide.select_nodes("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox='1']"))
    texts.push_back(TextOf(sp.node()));
  const std::vector<std::string> expected = {"Quarterly Review", "7", "Sales", "Every word once"};
  EXPECT_EQ(texts, expected);
  for (pugi::xpath_node colour : slide.select_nodes("//a:rPr/a:solidFill/a:srgbClr/@val"))
    EXPECT_STREQ(colour.attribute().value(), "000000");
}

TEST(PowerPointConverter, ReportsEveryPageAndStopsWhenCancelled) {
  TestDir dir;
  testsupport::WriteTextPdf(dir / "text.pdf", 3);
  Recording c;
  c.AddSourceFile(dir / "text.pdf");
  c.SetOutputDirectory(dir.path());
  c.Convert();
  ASSERT_EQ(c.Status(), StatusCode::Success);
  std::vector<int> pages;
  for (const ProgressEventArgs& e : c.events)
    if (e.StatusDescription == kPhasePage) {
      EXPECT_EQ(e.MaxProgress, 3);
      pages.push_back(e.Progress);
    }
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3}));

  Recording cancelled;
  cancelled.cancelAtPage = 1;
  cancelled.AddSourceFile(dir / "text.pdf");
  cancelled.SetOutputDirectory(dir / "cancelled");
  cancelled.Convert();
  EXPECT_EQ(cancelled.Status(), StatusCode::Cancelled);
  EXPECT_TRUE(dir.List("cancelled").empty());
}

TEST(PowerPointConverter, RangeChoosesTheSlidesAndBadSourcesFail) {
  TestDir dir;
  testsupport::WriteTextPdf(dir / "text.pdf", 3);
  testsupport::WriteAll(dir / "junk.pdf", "not a PDF at all");
  struct Case {
    const char* source;
    const char* range;
    int status;
    int slides;
  };
  for (const Case& k : {Case{"text.pdf", "2-3", StatusCode::Success, 2},
                        Case{"text.pdf", "4", StatusCode::Failed, 0},
                        Case{"junk.pdf", "", StatusCode::Failed, 0}}) {
    SCOPED_TRACE(std::string(k.source) + " " + k.range);
    TestDir out;
    Recording c;
    c.AddSourceFile(dir / k.source);
    if (*k.range) c.SetPageRange(*PageRange::Parse(k.range));
    c.SetOutputDirectory(out.path());
    c.Convert();
    EXPECT_EQ(c.Status(), k.status);
    if (k.slides == 0) {
      EXPECT_TRUE(out.List().empty());
      continue;
    }
    const auto parts = testsupport::ReadZip(c.Path());
    int slides = 0;
    for (const auto& [name, data] : parts)
      slides += name.rfind("ppt/slides/slide", 0) == 0 && name.ends_with(".xml");
    EXPECT_EQ(slides, k.slides);
    EXPECT_NE(parts.at("ppt/slides/slide1.xml").find("Page 2"), std::string::npos);
  }
}

}  // namespace
