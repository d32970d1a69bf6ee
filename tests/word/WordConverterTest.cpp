// The word-processing and HTML converters on a document of known structure:
// what a user finds when opening the result.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "Fixtures.h"
#include "OoxmlPackage.h"
#include "PdfBuilder.h"
#include "TrueTypeFont.h"
#include "pdfsdk/Status.h"
#include "pdfsdk/WordConverters.h"

namespace fs = std::filesystem;
using namespace PdfSdk;

namespace {

template <class Base>
class Recording : public Base {
 public:
  std::vector<ProgressEventArgs> events;
  int cancelAtPage = -1;
  int Status() const { return this->GetResults().at(0).Status(); }
  std::string Path() const {
    const auto& paths = this->GetResults().at(0).GetPaths();
    return paths.empty() ? std::string() : paths.front();
  }

 protected:
  void OnProgress(const ProgressEventArgs& args) override {
    events.push_back(args);
    if (std::string(args.StatusDescription) == kPhasePage && args.Progress == cancelAtPage)
      this->Cancel();
  }
};

class TempDir {
 public:
  TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/word-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  std::vector<std::string> List() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Convert(const std::string& source, const std::string& folder, int outputType,
                    int mode = 0) {
  Recording<PdfToWordConverterBase> c;
  c.SetOutputType(outputType);
  c.SetReconstructionMode(mode);
  c.AddSourceFile(source);
  c.SetOutputDirectory(folder);
  c.Convert();
  EXPECT_EQ(c.Status(), StatusCode::Success);
  return c.Path();
}

// The main part of the DOCX made from source.
std::string DocumentXml(const std::string& source, const std::string& folder) {
  return testsupport::ReadZip(Convert(source, folder, PdfToWordConverterBase::kOutputDocx))
      .at("word/document.xml");
}

// The body of a DOCX as a reader meets it.
struct BodyItem {
  bool table = false;
  std::string text, style;
  int numId = 0;
  pugi::xml_node node;
};

std::string TextOf(pugi::xml_node n) {
  std::string out;
  for (pugi::xpath_node t : n.select_nodes(".//w:t")) out += t.node().text().get();
  return out;
}

std::vector<BodyItem> Body(const pugi::xml_document& doc) {
  std::vector<BodyItem> items;
  for (pugi::xml_node n : doc.child("w:document").child("w:body").children()) {
    BodyItem item;
    item.node = n;
    item.table = std::string(n.name()) == "w:tbl";
    if (!item.table && std::string(n.name()) != "w:p") continue;
    item.text = TextOf(n);
    item.style = n.child("w:pPr").child("w:pStyle").attribute("w:val").value();
    item.numId = n.child("w:pPr").child("w:numPr").child("w:numId").attribute("w:val").as_int();
    items.push_back(item);
  }
  return items;
}

int Find(const std::vector<BodyItem>& items, const std::string& text, size_t from = 0) {
  for (size_t i = from; i < items.size(); ++i)
    if (!items[i].table && items[i].text.find(text) != std::string::npos)
      return static_cast<int>(i);
  return -1;
}

void ExpectPythonDocxOpens(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c 'import sys, docx; docx.Document(sys.argv[1])' '" + path + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "python-docx cannot open " << path;
}

class StructureDocument : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    source_ = *dir_ / "report.pdf";
    wordtest::WriteStructureDocument(source_);
    docx_ = Convert(source_, dir_->path(), PdfToWordConverterBase::kOutputDocx);
    parts_ = new std::map<std::string, std::string>(testsupport::ReadZip(docx_));
    document_ = new pugi::xml_document;
    document_->load_string(parts_->at("word/document.xml").c_str());
  }
  static void TearDownTestSuite() {
    delete document_;
    delete parts_;
    delete dir_;
  }
  static inline TempDir* dir_ = nullptr;
  static inline std::string source_, docx_;
  static inline std::map<std::string, std::string>* parts_ = nullptr;
  static inline pugi::xml_document* document_ = nullptr;
};

TEST_F(StructureDocument, DocxIsASoundPackageThatOpens) {
  EXPECT_EQ(fs::path(docx_).filename(), "report.docx");
  testsupport::ExpectSoundPackage(*parts_, "word/document.xml");
  ExpectPythonDocxOpens(docx_);
}

TEST_F(StructureDocument, ParagraphsHeadingsAndListsInReadingOrder) {
  const auto body = Body(*document_);
  const int title = Find(body, "Quarterly Report");
  const int intro = Find(body, "Introduction");
  const int para = Find(body, "This report describes");
  ASSERT_GE(title, 0);
  ASSERT_GE(intro, 0);
  ASSERT_GE(para, 0);
  // The largest heading, used once on the first page, is the title; the next
  // size down the first heading level.
  EXPECT_EQ(body[title].style, "Title");
  EXPECT_EQ(body[intro].style, "Heading1");
  EXPECT_LT(title, intro);
  EXPECT_LT(intro, para);
  // Lines joined into one paragraph; the hyphen that split a word is gone.
  EXPECT_NE(body[para].text.find("two quarters period in some detail"), std::string::npos);
  EXPECT_NE(body[para].text.find("conversion specialists"), std::string::npos);
  EXPECT_NE(body[para].text.find("holds here."), std::string::npos);
  bool superscript = false;
  for (pugi::xpath_node r : body[para].node.select_nodes("w:r"))
    if (TextOf(r.node()) == "2")
      superscript =
          std::string(r.node().child("w:rPr").child("w:vertAlign").attribute("w:val").value()) ==
          "superscript";
  EXPECT_TRUE(superscript);

  pugi::xml_document numbering;
  numbering.load_string(parts_->at("word/numbering.xml").c_str());
  auto formatOf = [&](int numId) {
    const std::string abs =
        numbering.child("w:numbering")
            .find_child_by_attribute("w:num", "w:numId", std::to_string(numId).c_str())
            .child("w:abstractNumId")
            .attribute("w:val")
            .value();
    pugi::xml_node lvl =
        numbering.child("w:numbering")
            .find_child_by_attribute("w:abstractNum", "w:abstractNumId", abs.c_str())
            .child("w:lvl");
    return std::string(lvl.child("w:numFmt").attribute("w:val").value());
  };
  const char* bullets[] = {"First bullet item", "Second bullet item", "Third bullet item"};
  const char* steps[] = {"Collect the data", "Check the totals", "Publish the report"};
  int last = para;
  for (int k = 0; k < 3; ++k) {
    const int b = Find(body, bullets[k]);
    ASSERT_GT(b, last) << bullets[k];
    EXPECT_EQ(body[b].text, bullets[k]) << "the marker belongs to the numbering, not the text";
    EXPECT_EQ(body[b].numId, body[Find(body, bullets[0])].numId);
    EXPECT_EQ(formatOf(body[b].numId), "bullet");
    last = b;
  }
  for (int k = 0; k < 3; ++k) {
    const int s = Find(body, steps[k]);
    ASSERT_GT(s, last) << steps[k];
    EXPECT_EQ(body[s].numId, body[Find(body, steps[0])].numId);
    EXPECT_EQ(formatOf(body[s].numId), "decimal");
    last = s;
  }
  EXPECT_NE(body[last].numId, body[Find(body, bullets[0])].numId);

  // Page 2: the left column is read before the right one.
  const int details = Find(body, "Regional Details");
  const int left = Find(body, "Northern offices reported strong demand");
  const int right = Find(body, "Southern offices saw a slower start");
  ASSERT_GT(details, last);
  EXPECT_EQ(body[details].style, "Heading1");
  ASSERT_GT(left, details);
  ASSERT_GT(right, left);
  EXPECT_NE(body[left].text.find("the next quarter as well."), std::string::npos);

  // Page 3: Chinese without spaces between characters or lines.
  const std::string cjk =
      "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\x9C\xAC\xE6\xB5\x8B\xE8\xAF\x95\xE4\xB8\x80";
  const int chinese = Find(body, cjk);
  ASSERT_GT(chinese, right);
  EXPECT_EQ(body[chinese].text.find(' '), std::string::npos);
  EXPECT_NE(body[chinese].text.find("\xE5\x9C\xB0\xE7\xAC\xAC\xE4\xBA\x8C\xE8\xA1\x8C"),
            std::string::npos);

  // Page 4 is shown rotated: landscape, upright text in order.
  const int turned = Find(body, "Rotated page heading");
  const int turnedText = Find(body, "Text on a page that is shown turned.");
  ASSERT_GT(turned, chinese);
  EXPECT_GT(turnedText, turned);
  pugi::xml_node finalSection = document_->child("w:document").child("w:body").child("w:sectPr");
  EXPECT_GT(finalSection.child("w:pgSz").attribute("w:w").as_int(),
            finalSection.child("w:pgSz").attribute("w:h").as_int());
  EXPECT_STREQ(finalSection.child("w:pgSz").attribute("w:orient").value(), "landscape");
  pugi::xpath_node earlier = document_->select_node("//w:p/w:pPr/w:sectPr/w:pgSz");
  ASSERT_TRUE(earlier);
  EXPECT_EQ(earlier.node().attribute("w:w").as_int(), 12240);
  EXPECT_EQ(earlier.node().attribute("w:h").as_int(), 15840);
}

// Headings of every level show the weight and slant the source gives them:
// what their style adds to the runs must not make an upright heading italic
// or a light one bold.
TEST(Headings, KeepTheSourcesWeightAndSlantAtEveryLevel) {
  TempDir dir, out;
  testsupport::PdfBuilder pdf;
  testsupport::PdfBuilder::Page& p = pdf.AddPage();
  const struct {
    const char* font;
    double size;
    const char* text;
    bool bold;
  } headings[] = {{testsupport::kHelveticaBold, 22, "Part one", true},
                  {testsupport::kHelveticaBold, 18, "Chapter one", true},
                  {testsupport::kHelvetica, 16, "Section one", false},
                  {testsupport::kHelveticaBold, 14, "Subsection one", true},
                  {testsupport::kHelvetica, 13, "Paragraph heading", false}};
  double y = 90;
  for (const auto& h : headings) {
    p.Text(h.font, h.size, 72, y, h.text);
    p.Text(testsupport::kTimes, 10, 72, y + 22, "Body text under the heading runs on in the");
    p.Text(testsupport::kTimes, 10, 72, y + 34, "smaller size of the running text of the page.");
    y += 80;
  }
  pdf.Save(dir / "headings.pdf");
  const auto parts = testsupport::ReadZip(
      Convert(dir / "headings.pdf", out.path(), PdfToWordConverterBase::kOutputDocx));
  pugi::xml_document doc, styles;
  doc.load_string(parts.at("word/document.xml").c_str());
  styles.load_string(parts.at("word/styles.xml").c_str());
  const auto body = Body(doc);
  for (const auto& h : headings) {
    SCOPED_TRACE(h.text);
    const int at = Find(body, h.text);
    ASSERT_GE(at, 0);
    ASSERT_FALSE(body[at].style.empty()) << "a heading";
    const pugi::xml_node style =
        styles.child("w:styles")
            .find_child_by_attribute("w:style", "w:styleId", body[at].style.c_str())
            .child("w:rPr");
    const pugi::xml_node run = body[at].node.child("w:r").child("w:rPr");
    EXPECT_EQ(style.child("w:b") || run.child("w:b"), h.bold);
    EXPECT_FALSE(style.child("w:i") || run.child("w:i"));
  }
}

TEST_F(StructureDocument, TablesKeepRowsColumnsMergesAndBorders) {
  const auto body = Body(*document_);
  std::vector<pugi::xml_node> tables;
  for (const BodyItem& item : body)
    if (item.table) tables.push_back(item.node);
  ASSERT_EQ(tables.size(), 2u);

  struct Expect {
    int rows, cols;
    const char* border;
    std::vector<std::vector<std::string>> cells;  // per row, the cells' texts
  } expects[2] = {
      {4,
       3,
       "single",
       {{"Region", "Sales"},
        {"Area", "Q1", "Q2"},
        {"North", "120", "135"},
        {"South", "98", "101"}}},
      {4,
       3,
       "nil",
       {{"Item", "Count", "Price"},
        {"Apples", "12", "3.50"},
        {"Pears", "7", "4.10"},
        {"Plums", "30", "2.20"}}},
  };
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t);
    pugi::xml_node tbl = tables[t];
    EXPECT_EQ(static_cast<int>(tbl.child("w:tblGrid").select_nodes("w:gridCol").size()),
              expects[t].cols);
    EXPECT_STREQ(
        tbl.child("w:tblPr").child("w:tblBorders").child("w:insideV").attribute("w:val").value(),
        expects[t].border);
    std::vector<std::vector<std::string>> cells;
    for (pugi::xml_node tr : tbl.children("w:tr")) {
      cells.emplace_back();
      for (pugi::xml_node tc : tr.children("w:tc")) cells.back().push_back(TextOf(tc));
    }
    EXPECT_EQ(cells, expects[t].cells);
  }
  // The merged heading spans the second and third columns.
  pugi::xml_node sales = tables[0].child("w:tr").child("w:tc").next_sibling("w:tc");
  EXPECT_EQ(sales.child("w:tcPr").child("w:gridSpan").attribute("w:val").as_int(), 2);
}

TEST_F(StructureDocument, ImageIsEmbeddedWhereItStood) {
  const auto body = Body(*document_);
  const int after = Find(body, "The image above shows the regional trend.");
  ASSERT_GT(after, 0);
  pugi::xml_node blip = body[after - 1].node.select_node(".//a:blip").node();
  ASSERT_TRUE(blip) << "the image comes right before the paragraph below it";
  const std::string id = blip.attribute("r:embed").value();
  pugi::xml_document rels;
  rels.load_string(parts_->at("word/_rels/document.xml.rels").c_str());
  const std::string target = rels.child("Relationships")
                                 .find_child_by_attribute("Relationship", "Id", id.c_str())
                                 .attribute("Target")
                                 .value();
  ASSERT_TRUE(parts_->count("word/" + target)) << target;
  EXPECT_EQ(parts_->at("word/" + target).substr(1, 3), "PNG");
  // 200 x 150 points as placed.
  pugi::xml_node extent = body[after - 1].node.select_node(".//wp:extent").node();
  EXPECT_EQ(extent.attribute("cx").as_llong(), 200LL * 12700);
  EXPECT_EQ(extent.attribute("cy").as_llong(), 150LL * 12700);
}

TEST_F(StructureDocument, RunningHeaderAndFooterLeaveTheBody) {
  const std::string& header = parts_->at("word/header1.xml");
  const std::string& footer = parts_->at("word/footer1.xml");
  EXPECT_NE(header.find("Texavo Test Document"), std::string::npos);
  EXPECT_NE(footer.find("w:fldSimple w:instr=\" PAGE \""), std::string::npos);
  const std::string body = TextOf(document_->child("w:document"));
  EXPECT_EQ(body.find("Texavo Test Document"), std::string::npos);
  EXPECT_EQ(body.find("Page 2"), std::string::npos);
}

TEST_F(StructureDocument, RtfCarriesTheSameText) {
  TempDir out;
  const std::string rtfPath = Convert(source_, out.path(), PdfToWordConverterBase::kOutputRtf);
  EXPECT_EQ(fs::path(rtfPath).filename(), "report.rtf");
  const std::string rtf = ReadFile(rtfPath);
  ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      ++i;
    } else if (rtf[i] == '{') {
      ++depth;
    } else if (rtf[i] == '}') {
      ASSERT_GE(--depth, 0);
    }
  }
  EXPECT_EQ(depth, 0) << "groups are balanced";
  const std::string text = wordtest::RtfText(rtf);
  size_t at = 0;
  for (const BodyItem& item : Body(*document_)) {
    if (item.table || item.text.empty()) continue;
    const size_t found = text.find(item.text, at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << item.text;
    if (found != std::string::npos) at = found + item.text.size();
  }
  for (const char* cell : {"Region", "Sales", "South", "Plums", "2.20"})
    EXPECT_NE(text.find(cell), std::string::npos) << cell;
  EXPECT_NE(rtf.find("\\pngblip"), std::string::npos);
  EXPECT_NE(rtf.find("\\lndscpsxn"), std::string::npos);
  EXPECT_NE(rtf.find("{\\header "), std::string::npos);
}

TEST_F(StructureDocument, ExactModeFramesEveryBlock) {
  TempDir out;
  const std::string path = Convert(source_, out.path(), PdfToWordConverterBase::kOutputDocx, 1);
  const auto parts = testsupport::ReadZip(path);
  testsupport::ExpectSoundPackage(parts, "word/document.xml");
  ExpectPythonDocxOpens(path);
  pugi::xml_document doc;
  doc.load_string(parts.at("word/document.xml").c_str());
  int framed = 0;
  for (const BodyItem& item : Body(doc)) {
    if (item.table || item.text.empty()) continue;
    EXPECT_TRUE(item.node.child("w:pPr").child("w:framePr")) << item.text;
    ++framed;
  }
  EXPECT_GT(framed, 10);
  EXPECT_TRUE(doc.select_node("//w:tblpPr"));
  EXPECT_TRUE(doc.select_node("//wp:anchor"));

  // RTF: frames anchor to the paragraph after them, so a page's frames are
  // followed by a paragraph of their own page before the next page starts.
  const std::string rtf =
      ReadFile(Convert(source_, out.path(), PdfToWordConverterBase::kOutputRtf, 1));
  std::vector<std::string> paragraphs;
  for (size_t at = rtf.find("\\pard"); at != std::string::npos;) {
    const size_t next = rtf.find("\\pard", at + 1);
    paragraphs.push_back(rtf.substr(at, next == std::string::npos ? next : next - at));
    at = next;
  }
  int breaks = 0;
  for (size_t i = 1; i < paragraphs.size(); ++i) {
    if (paragraphs[i].find("\\pagebb") == std::string::npos) continue;
    ++breaks;
    EXPECT_EQ(paragraphs[i - 1].find("\\phpg"), std::string::npos) << paragraphs[i - 1];
  }
  EXPECT_GE(breaks, 2);
}

TEST_F(StructureDocument, HtmlHasTheStructureAndImagesBeside) {
  TempDir out;
  Recording<PdfToHtmlConverterBase> c;
  c.AddSourceFile(source_);
  c.SetOutputDirectory(out.path());
  c.SetOverwriteMode(1);
  c.Convert();
  ASSERT_EQ(c.Status(), StatusCode::Success);
  EXPECT_EQ(fs::path(c.Path()).filename(), "report.html");
  const std::string html = ReadFile(c.Path());
  for (const char* tag :
       {"<h1", "<h2", "<ul>", "<ol type=\"1\" start=\"1\">", "<li", "<table class=\"ruled\">",
        "colspan=\"2\"", "Northern offices", "<img src=\"report_files/image1.png\""})
    EXPECT_NE(html.find(tag), std::string::npos) << tag;
  EXPECT_EQ(html.find("Texavo Test Document"), std::string::npos);
  const std::string png = ReadFile(out / "report_files/image1.png");
  EXPECT_EQ(png.substr(1, 3), "PNG");

  // A source name with characters that mean something in an address.
  fs::copy_file(source_, out / "my report #1.pdf");
  Recording<PdfToHtmlConverterBase> named;
  named.AddSourceFile(out / "my report #1.pdf");
  named.SetOutputDirectory(out.path());
  named.Convert();
  ASSERT_EQ(named.Status(), StatusCode::Success);
  EXPECT_NE(ReadFile(named.Path()).find("src=\"my%20report%20%231_files/image1.png\""),
            std::string::npos);
  EXPECT_TRUE(fs::exists(out / "my report #1_files/image1.png"));
}

// Fonts: the family a font program names, the class of every family in the
// font tables, monospaced text kept monospaced.
TEST(Fonts, FamiliesFromTheProgramWithTheirClassInEveryFormat) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  const std::string body =
      pdf.AddFont("ABCDEF+QzxBody-Regular",
                  testsupport::MinimalTrueType(
                      {"Foo Sans", "QzxBody-Regular", {2, 11, 5, 3, 2, 0, 0, 0, 0, 4}}));
  const std::string tex = pdf.AddFont("CMR10", {}, 34);
  const std::string code = pdf.AddFont(
      "GHIJKL+QzxCode", testsupport::MinimalTrueType({"Qzx Code", "QzxCode", {}, true}), 33);
  testsupport::PdfBuilder::Page& page = pdf.AddPage();
  page.Text(body.c_str(), 11, 72, 100, "Body text set in the embedded face.");
  page.Text(tex.c_str(), 11, 72, 130, "Text set in a TeX roman face.");
  page.Text(code.c_str(), 11, 72, 160, "int main() { return 0; }");
  pdf.Save(dir / "fonts.pdf");

  const auto parts = testsupport::ReadZip(
      Convert(dir / "fonts.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx));
  testsupport::ExpectSoundPackage(parts, "word/document.xml");
  pugi::xml_document doc;
  doc.load_string(parts.at("word/document.xml").c_str());
  auto familyOf = [&](const std::string& text) {
    for (const BodyItem& item : Body(doc))
      if (item.text == text)
        return std::string(
            item.node.select_node(".//w:rFonts").node().attribute("w:ascii").value());
    return std::string("(no such paragraph)");
  };
  EXPECT_EQ(familyOf("Body text set in the embedded face."), "Foo Sans");
  EXPECT_EQ(familyOf("Text set in a TeX roman face."), "Times New Roman");
  EXPECT_EQ(familyOf("int main() { return 0; }"), "Qzx Code");

  pugi::xml_document table;
  table.load_string(parts.at("word/fontTable.xml").c_str());
  struct Expect {
    const char* family;
    const char* kind;
    const char* pitch;
    const char* panose;
  } expects[] = {
      {"Foo Sans", "swiss", "variable", "020B0503020000000004"},  // the program's own PANOSE
      {"Times New Roman", "roman", "variable", "02020603050405020304"},
      {"Qzx Code", "modern", "fixed", "02070309020205020404"},
  };
  for (const Expect& e : expects) {
    pugi::xml_node font =
        table.child("w:fonts").find_child_by_attribute("w:font", "w:name", e.family);
    ASSERT_TRUE(font) << e.family;
    EXPECT_STREQ(font.child("w:family").attribute("w:val").value(), e.kind) << e.family;
    EXPECT_STREQ(font.child("w:pitch").attribute("w:val").value(), e.pitch) << e.family;
    EXPECT_STREQ(font.child("w:panose1").attribute("w:val").value(), e.panose) << e.family;
  }

  const std::string rtf =
      ReadFile(Convert(dir / "fonts.pdf", dir.path(), PdfToWordConverterBase::kOutputRtf));
  for (const char* entry :
       {"\\fswiss\\fcharset0\\fprq2{\\*\\panose 020B0503020000000004}Foo Sans;",
        "\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;",
        "\\fmodern\\fcharset0\\fprq1{\\*\\panose 02070309020205020404}Qzx Code;"})
    EXPECT_NE(rtf.find(entry), std::string::npos) << entry;

  Recording<PdfToHtmlConverterBase> html;
  html.AddSourceFile(dir / "fonts.pdf");
  html.SetOutputDirectory(dir.path());
  html.Convert();
  ASSERT_EQ(html.Status(), StatusCode::Success);
  const std::string page1 = ReadFile(html.Path());
  for (const char* family :
       {"font-family:'Foo Sans',sans-serif", "font-family:'Times New Roman',serif",
        "font-family:'Qzx Code',monospace"})
    EXPECT_NE(page1.find(family), std::string::npos) << family;
}

// A Type 3 font whose glyphs are named by number only, as TeX's bitmap
// fonts come: every code is a box, as wide as widthOf says.
struct BitmapFont {
  const char* label;
  std::string codes;
  int (*widthOf)(int code);
};

std::string BitmapFontsPdf(const std::vector<BitmapFont>& fonts, const std::string& content) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "", ""};
  std::string resources;
  for (const BitmapFont& font : fonts) {
    std::string procs, names, widths;
    for (int code = 0; code < 256; ++code) {
      const bool used = font.codes.find(static_cast<char>(code)) != std::string::npos;
      widths += std::to_string(used ? font.widthOf(code) : 0) + " ";
      if (!used) continue;
      const std::string glyph = std::to_string(font.widthOf(code)) + " 0 0 0 " +
                                std::to_string(font.widthOf(code) - 40) + " 600 d1 20 0 " +
                                std::to_string(font.widthOf(code) - 40) + " 600 re f";
      objects.push_back("<< /Length " + std::to_string(glyph.size()) + " >>\nstream\n" + glyph +
                        "\nendstream");
      const std::string name = "/a" + std::to_string(code);
      procs += name + " " + std::to_string(objects.size()) + " 0 R ";
      names += std::to_string(code) + " " + name + " ";
    }
    objects.push_back("<< /Type /Font /Subtype /Type3 /Name /" + std::string(font.label) +
                      " /FontBBox [0 0 1000 600] /FontMatrix [0.001 0 0 0.001 0 0]"
                      " /CharProcs << " +
                      procs +
                      ">> /Encoding << /Type /Encoding"
                      " /Differences [" +
                      names +
                      "] >> /FirstChar 0 /LastChar 255"
                      " /Widths [" +
                      widths + "] /Resources << >> >>");
    resources += "/" + std::string(font.label) + " " + std::to_string(objects.size()) + " 0 R ";
  }
  objects[2] =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
      " /Resources << /Font << " +
      resources + ">> >> >>";
  objects[3] =
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
  return testsupport::AssemblePdf("%PDF-1.4\n", objects);
}

// TeX documents set in bitmap fonts keep their ligatures, quotes, dashes and
// list bullets, and their faces' kind, though the PDF gives no text for them.
TEST(Fonts, BitmapFontsNamedByNumberGiveTheirText) {
  std::string letters;
  for (char c = 'a'; c <= 'z'; ++c) letters += c;
  auto proportional = [](int code) { return 380 + code % 5 * 60; };
  auto fixed = [](int) { return 525; };
  const std::vector<BitmapFont> fonts = {
      {"F29", letters + "\x10\x11\x15\x1B\x1C\x1D\x2E", proportional},  // T1 layout
      {"F30", letters + "\x0B\x0C\x0D\x22\x5C\x7B\x2E", proportional},  // Computer Modern layout
      {"F33", letters + "()", fixed},                                   // typewriter
      {"F56", "\x88", proportional},                                    // text companion bullet
      {"F57", "\x0F", proportional}};                                   // math symbol bullet
  // Words are placed apart, as TeX does, with no space glyph.
  const std::string content =
      "BT /F29 10 Tf 72 700 Td [(de\\034nition) -400 (of) -400 (\\020e\\033ort\\021) -400 "
      "(\\025) -400 (\\035ow.)] TJ ET "
      "BT /F30 10 Tf 72 680 Td [(\\014ne) -400 (\\134quotes\\042) -400 (\\173) -400 "
      "(o\\013ers.)] TJ ET "
      "BT /F33 10 Tf 72 660 Td (print\\(x\\)) Tj ET "
      "BT /F56 10 Tf 72 630 Td (\\210) Tj ET "
      "BT /F29 10 Tf 90 630 Td [(the) -400 (first) -400 (item) -400 (runs) -400 (on)] TJ ET "
      "BT /F29 10 Tf 90 618 Td [(over) -400 (a) -400 (second) -400 (line.)] TJ ET "
      "BT /F57 10 Tf 72 600 Td (\\017) Tj ET "
      "BT /F29 10 Tf 90 600 Td [(the) -400 (second) -400 (item.)] TJ ET";
  TempDir dir;
  std::ofstream(dir / "bitmap.pdf", std::ios::binary) << BitmapFontsPdf(fonts, content);

  pugi::xml_document doc;
  doc.load_string(DocumentXml(dir / "bitmap.pdf", dir.path()).c_str());
  const auto body = Body(doc);
  const int t1 = Find(body, "definition of \u201Ceffort\u201D \u2013 flow.");
  const int ot1 = Find(body, "fine \u201Cquotes\u201D \u2013 offers.");
  const int code = Find(body, "print(x)");
  const int first = Find(body, "the first item runs on over a second line.");
  const int second = Find(body, "the second item.");
  ASSERT_GE(t1, 0);
  ASSERT_GE(ot1, 0);
  ASSERT_GE(code, 0);
  ASSERT_GE(first, 0) << "the item's lines are one paragraph";
  ASSERT_GE(second, 0);
  EXPECT_GT(body[first].numId, 0);
  EXPECT_GT(body[second].numId, 0);
  auto familyOf = [&](int item) {
    return std::string(
        body[item].node.select_node(".//w:rFonts").node().attribute("w:ascii").value());
  };
  EXPECT_EQ(familyOf(t1), "Times New Roman");
  EXPECT_EQ(familyOf(code), "Courier New");
}

// Running headers: the pieces of one baseline in one paragraph with tab
// stops, the page number a field in the source's style, sections where the
// numbering starts again.
TEST(RunningHeaders, OneParagraphWithTabStopsAndPageFields) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  const char* numbers[] = {"iv", "v", "12", "13", "14"};
  for (int i = 0; i < 5; ++i) {
    testsupport::PdfBuilder::Page& p = pdf.AddPage();
    p.Text(testsupport::kTimes, 10, 72, 40, "Annual Review");
    // Right-aligned at 540: five points per digit or letter.
    const std::string number = numbers[i];
    p.Text(testsupport::kTimes, 10, 540 - 5.0 * static_cast<double>(number.size()), 40, number);
    p.Text(testsupport::kTimes, 10, 290, 760, std::to_string(i + 1) + " / 5");
    for (int line = 0; line < 3; ++line)
      p.Text(testsupport::kTimes, 11, 72, 100 + 14 * line,
             "Body text of page " + std::to_string(i + 1) + " line " + std::to_string(line) +
                 " that runs across the whole measure of the page.");
  }
  pdf.Save(dir / "review.pdf");

  const auto parts = testsupport::ReadZip(
      Convert(dir / "review.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx));
  testsupport::ExpectSoundPackage(parts, "word/document.xml");
  // One header part serves every page: its number is computed.
  EXPECT_TRUE(parts.count("word/header1.xml"));
  EXPECT_FALSE(parts.count("word/header2.xml"));
  pugi::xml_document header;
  header.load_string(parts.at("word/header1.xml").c_str());
  const auto paragraphs = header.select_nodes("/w:hdr/w:p");
  ASSERT_EQ(paragraphs.size(), 1u) << "title and number on one line";
  pugi::xml_node p = paragraphs.first().node();
  EXPECT_EQ(TextOf(p), "Annual Reviewiv");
  EXPECT_TRUE(p.select_node("w:r/w:tab"));
  pugi::xml_node stop = p.select_node("w:pPr/w:tabs/w:tab").node();
  EXPECT_STREQ(stop.attribute("w:val").value(), "right");
  EXPECT_NEAR(stop.attribute("w:pos").as_int(), (540 - 72) * 20, 60);  // where "iv" ends
  EXPECT_STREQ(p.select_node("w:fldSimple").node().attribute("w:instr").value(), " PAGE ");
  pugi::xml_document footer;
  footer.load_string(parts.at("word/footer1.xml").c_str());
  std::vector<std::string> fields;
  for (pugi::xpath_node f : footer.select_nodes("//w:fldSimple"))
    fields.push_back(f.node().attribute("w:instr").value());
  EXPECT_EQ(fields, (std::vector<std::string>{" PAGE ", " NUMPAGES "}));

  EXPECT_EQ(parts.at("word/settings.xml").find("evenAndOddHeaders"), std::string::npos)
      << "both sides show the same header";

  // Roman front matter from iv, then arabic numbers from 12.
  pugi::xml_document doc;
  doc.load_string(parts.at("word/document.xml").c_str());
  std::vector<std::string> numbering;
  for (pugi::xpath_node n : doc.select_nodes("//w:sectPr/w:pgNumType"))
    numbering.push_back(std::string(n.node().attribute("w:fmt").value()) + " " +
                        n.node().attribute("w:start").value());
  EXPECT_EQ(numbering, (std::vector<std::string>{"lowerRoman 4", "decimal 12"}));

  const std::string rtf =
      ReadFile(Convert(dir / "review.pdf", dir.path(), PdfToWordConverterBase::kOutputRtf));
  for (const char* word :
       {"\\pgnstarts4\\pgnlcrm", "\\pgnstarts12\\pgndec", "{\\field{\\*\\fldinst PAGE }",
        "{\\field{\\*\\fldinst NUMPAGES }", "\\tqr\\tx93"})
    EXPECT_NE(rtf.find(word), std::string::npos) << word;
}

// A book sets its header the other way round on even pages: the number
// outside, the title inside; or it shows the book's title on even pages and
// the chapter's on odd ones, so a header text repeats only two pages on. One
// section holds them as the odd and even headers, not a section per page, and
// no header text stays in the body.
TEST(RunningHeaders, BookSidesAreEvenAndOddHeadersOfOneSection) {
  const struct {
    const char* name;
    const char* odd;
    const char* even;
  } kBooks[] = {{"placed", "A Guide to the Garden", "A Guide to the Garden"},
                {"worded", "Chapter One: Good Soil", "A Guide to the Garden"}};
  for (const auto& book : kBooks) {
    SCOPED_TRACE(book.name);
    TempDir dir;
    testsupport::PdfBuilder pdf;
    for (int number = 1; number <= 6; ++number) {
      testsupport::PdfBuilder::Page& p = pdf.AddPage();
      const std::string n = std::to_string(number);
      if (number % 2 == 0) {
        p.Text(testsupport::kTimes, 10, 72, 40, n)
            .Text(testsupport::kTimes, 10, 440, 40, book.even);
      } else {
        p.Text(testsupport::kTimes, 10, 72, 40, book.odd)
            .Text(testsupport::kTimes, 10, 540 - 5.0 * static_cast<double>(n.size()), 40, n);
      }
      for (int line = 0; line < 3; ++line)
        p.Text(testsupport::kTimes, 11, 72, 100 + 14 * line,
               "Body text of page " + n + " line " + std::to_string(line) +
                   " that runs across the whole measure of the page.");
    }
    pdf.Save(dir / "book.pdf");

    const auto parts = testsupport::ReadZip(
        Convert(dir / "book.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx));
    testsupport::ExpectSoundPackage(parts, "word/document.xml");
    EXPECT_NE(parts.at("word/settings.xml").find("<w:evenAndOddHeaders/>"), std::string::npos);
    pugi::xml_document doc;
    doc.load_string(parts.at("word/document.xml").c_str());
    ASSERT_EQ(doc.select_nodes("//w:sectPr").size(), 1u);
    for (const BodyItem& item : Body(doc)) {
      EXPECT_EQ(item.text.find(book.odd), std::string::npos) << item.text;
      EXPECT_EQ(item.text.find(book.even), std::string::npos) << item.text;
    }
    pugi::xml_document rels;
    rels.load_string(parts.at("word/_rels/document.xml.rels").c_str());
    const auto headerText = [&](const char* side) {
      const std::string id =
          doc.select_node(
                 ("//w:sectPr/w:headerReference[@w:type='" + std::string(side) + "']").c_str())
              .node()
              .attribute("r:id")
              .value();
      const std::string target =
          rels.select_node(("//*[@Id='" + id + "']").c_str()).node().attribute("Target").value();
      pugi::xml_document header;
      header.load_string(parts.at("word/" + target).c_str());
      return TextOf(header.select_node("/w:hdr/w:p").node());
    };
    EXPECT_EQ(headerText("default"), std::string(book.odd) + "1");
    EXPECT_EQ(headerText("even"), std::string("2") + book.even);
  }
}

// A contents page: one paragraph per entry, its number at a right tab stop
// reached over the entry's leader, its indent kept, never two joined.
TEST(ContentsPages, EachEntryIsOneParagraphWithARightTabAndItsLeader) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  testsupport::PdfBuilder::Page& p = pdf.AddPage();
  p.Text(testsupport::kHelveticaBold, 18, 72, 80, "Contents");
  struct Entry {
    const char* number;
    const char* title;
    int page;
    bool chapter;  // bold, no leader: the number stands after a wide gap
  } entries[] = {
      {"1", "Introduction", 1, true},
      {"1.1", "Scope of this guide", 2, false},
      {"1.2", "Terms and symbols", 4, false},
      {"1.3", "How to read it", 5, false},
      {"2", "Installation", 7, true},
      {"2.1", "Before you start", 8, false},
      {"2.2", "Installing on a desktop", 10, false},
      {"2.3", "Installing on a server", 12, false},
      {"2.4", "First start", 15, false},
      {"3", "Everyday use", 17, true},
  };
  double top = 120;
  for (const Entry& e : entries) {
    const double x = e.chapter ? 72 : 90;
    const char* font = e.chapter ? testsupport::kHelveticaBold : testsupport::kTimes;
    p.Text(font, 10, x, top, e.number);
    p.Text(font, 10, x + 28, top, e.title);  // the titles of a level stand in one column
    if (!e.chapter) {
      std::string dots;
      for (int k = 0; k < 40; ++k) dots += ". ";
      p.Text(testsupport::kTimes, 10, 320, top, dots);
    }
    const std::string number = std::to_string(e.page);
    p.Text(font, 10, 540 - 5.0 * static_cast<double>(number.size()), top, number);
    // The chapters link to their headings on the pages after.
    if (e.chapter && e.page < 10) p.Link(72, top - 9, 540, top + 3, e.page == 1 ? 1 : 2, 90);
    top += 16;
  }
  for (const char* chapter : {"Introduction", "Installation"}) {
    testsupport::PdfBuilder::Page& body = pdf.AddPage();
    body.Text(testsupport::kTimes, 11, 72, 80, "The text before the chapter heading starts here.");
    body.Text(testsupport::kHelveticaBold, 16, 72, 110, chapter);
    body.Text(testsupport::kTimes, 11, 72, 140, "The chapter's first paragraph.");
  }
  pdf.Save(dir / "contents.pdf");

  const auto parts = testsupport::ReadZip(
      Convert(dir / "contents.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx));
  pugi::xml_document doc;
  doc.load_string(parts.at("word/document.xml").c_str());
  std::vector<BodyItem> found;
  for (const BodyItem& item : Body(doc))
    if (item.node.select_node("w:pPr/w:tabs/w:tab[@w:val='right']")) found.push_back(item);
  ASSERT_EQ(found.size(), 10u);
  for (size_t i = 0; i < found.size(); ++i) {
    const Entry& e = entries[i];
    SCOPED_TRACE(e.title);
    EXPECT_EQ(found[i].text, std::string(e.number) + e.title + std::to_string(e.page));
    EXPECT_EQ(found[i].style, "") << "an entry is no heading";
    EXPECT_EQ(found[i].numId, 0) << "nor a list item";
    pugi::xml_node right = found[i].node.select_node("w:pPr/w:tabs/w:tab[@w:val='right']").node();
    EXPECT_NEAR(right.attribute("w:pos").as_int(), (540 - 72) * 20, 40);
    EXPECT_STREQ(right.attribute("w:leader").value(), e.chapter ? "" : "dot");
    // Number, title and page number reached by tabs: the title's column is a
    // left stop.
    EXPECT_EQ(found[i].node.select_nodes(".//w:tab[not(@w:val)]").size(), 2u);
    pugi::xml_node left = found[i].node.select_node("w:pPr/w:tabs/w:tab[@w:val='left']").node();
    EXPECT_NEAR(left.attribute("w:pos").as_int(), (e.chapter ? 28 : 46) * 20, 40);
    EXPECT_NEAR(found[i].node.select_node("w:pPr/w:ind").node().attribute("w:left").as_int(),
                e.chapter ? 0 : 18 * 20, 40);
  }

  // A chapter entry links to the bookmark its heading holds.
  for (const char* chapter : {"Introduction", "Installation"}) {
    SCOPED_TRACE(chapter);
    const auto body = Body(doc);
    const int entry = Find(body, chapter);
    const int heading = Find(body, chapter, static_cast<size_t>(entry) + 1);
    ASSERT_GE(entry, 0);
    ASSERT_GT(heading, entry);
    const std::string anchor = body[entry].node.child("w:hyperlink").attribute("w:anchor").value();
    EXPECT_FALSE(anchor.empty());
    EXPECT_EQ(body[heading].node.child("w:bookmarkStart").attribute("w:name").value(), anchor);
    EXPECT_EQ(body[heading].text, chapter);
  }

  const std::string rtf =
      ReadFile(Convert(dir / "contents.pdf", dir.path(), PdfToWordConverterBase::kOutputRtf));
  EXPECT_NE(rtf.find("\\tldot\\tqr\\tx93"), std::string::npos);
  const std::string text = wordtest::RtfText(rtf);
  EXPECT_NE(text.find("1.1\tScope of this guide\t2"), std::string::npos) << text;

  // HTML: a row of title, leader (dotted, or none for chapters) and number.
  Recording<PdfToHtmlConverterBase> html;
  html.AddSourceFile(dir / "contents.pdf");
  html.SetOutputDirectory(dir.path());
  html.Convert();
  ASSERT_EQ(html.Status(), StatusCode::Success);
  const std::string page = ReadFile(html.Path());
  const auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<span class=\"leader dot\"></span>"), 7u);
  EXPECT_EQ(count("<span class=\"leader none\"></span>"), 3u);
  EXPECT_TRUE(std::regex_search(
      page, std::regex("Scope of this guide</span></span><span class=\"leader dot\"></span>"
                       "<span class=\"number\"><span[^>]*>2</span></span></span>")));
}

// A title too long for one line wraps onto the line with the page number:
// one paragraph, hanging under its section number, the number still at the
// right stop. The paragraph before the list stays apart.
TEST(ContentsPages, AWrappedTitleIsOneEntry) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  testsupport::PdfBuilder::Page& p = pdf.AddPage();
  const std::string dots = ". . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .";
  // Titles in Courier (6 pt a character at 10 pt), numbers in Times (5 pt a
  // digit): no line is set wholly in one monospaced font, as code would be.
  p.Text(testsupport::kTimes, 10, 72, 126,
         "The chapters of this guide, in the order of reading, with the pages where each "
         "begins; appendices follow them.");
  const struct {
    double top;
    const char* number;
    std::string title;
    const char* page;
  } lines[] = {
      {140, "1", "Getting started " + dots.substr(0, 49), "3"},
      {154, "2", "What each of the settings in the options dialog does to the look of", ""},
      {168, "", "the written files " + dots.substr(0, 43), "17"},
      {182, "3", "Where to find help " + dots.substr(0, 45), "21"}};
  for (const auto& l : lines) {
    if (*l.number) p.Text(testsupport::kTimes, 10, 72, l.top, l.number);
    p.Text(testsupport::kCourier, 10, 90, l.top, l.title);
    if (*l.page) p.Text(testsupport::kTimes, 10, 540 - 5.0 * std::strlen(l.page), l.top, l.page);
  }
  pdf.Save(dir / "wrapped.pdf");

  pugi::xml_document doc;
  doc.load_string(testsupport::ReadZip(
                      Convert(dir / "wrapped.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx))
                      .at("word/document.xml")
                      .c_str());
  const auto body = Body(doc);
  std::vector<std::string> texts;
  for (const BodyItem& item : body) texts.push_back(item.text);
  ASSERT_EQ(texts.size(), 4u) << ::testing::PrintToString(texts);
  EXPECT_EQ(texts[2],
            "2What each of the settings in the options dialog does to the look of the written "
            "files17");
  const pugi::xml_node entry = body[2].node;
  EXPECT_EQ(body[2].numId, 0) << "its section number is no list marker";
  EXPECT_EQ(entry.select_nodes(".//w:tab[not(@w:val)]").size(), 2u);
  EXPECT_TRUE(entry.select_node("w:pPr/w:tabs/w:tab[@w:val='right'][@w:leader='dot']"));
  const pugi::xml_node ind = entry.select_node("w:pPr/w:ind").node();
  EXPECT_NEAR(ind.attribute("w:left").as_int(), 18 * 20, 40);
  EXPECT_NEAR(ind.attribute("w:hanging").as_int(), 18 * 20, 40);
  // The title wraps where the source's did, short of the number's column.
  EXPECT_NEAR(ind.attribute("w:right").as_int(), (540 - 90 - 67 * 6) * 20, 140);
  EXPECT_EQ(texts[3], "3Where to find help21");
}

// A page whose text starts further left than the section's first page (a
// book's mirrored margins) still keeps its entries' numbers on the page: the
// right stop never lies past the section's right margin.
TEST(ContentsPages, TheRightStopStaysInsideTheSection) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  testsupport::PdfBuilder::Page& title = pdf.AddPage();
  title.Text(testsupport::kHelveticaBold, 24, 180, 200, "A Short Guide");
  title.Text(testsupport::kTimes, 12, 180, 240, "for the patient reader");
  testsupport::PdfBuilder::Page& p = pdf.AddPage();
  double top = 100;
  for (const char* entry : {"Introduction", "Installation", "Everyday use", "Index"}) {
    p.Text(testsupport::kTimes, 10, 72, top, entry);
    std::string dots;
    for (int k = 0; k < 40; ++k) dots += ". ";
    p.Text(testsupport::kTimes, 10, 320, top, dots);
    p.Text(testsupport::kTimes, 10, 535, top, "12");
    top += 16;
  }
  pdf.Save(dir / "guide.pdf");

  const auto parts = testsupport::ReadZip(
      Convert(dir / "guide.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx));
  pugi::xml_document doc;
  doc.load_string(parts.at("word/document.xml").c_str());
  const auto stops = doc.select_nodes("//w:p/w:pPr/w:tabs/w:tab[@w:val='right']");
  ASSERT_EQ(stops.size(), 4u);
  for (const pugi::xpath_node& stop : stops) {
    // The section that holds the entry is the first one after it.
    pugi::xml_node p = stop.node().parent().parent().parent();
    pugi::xml_node sect = p.select_node("following::w:sectPr").node();
    if (!sect) sect = doc.select_node("//w:body/w:sectPr").node();
    ASSERT_TRUE(sect);
    const int width = sect.child("w:pgSz").attribute("w:w").as_int();
    const int left = sect.child("w:pgMar").attribute("w:left").as_int();
    const int right = sect.child("w:pgMar").attribute("w:right").as_int();
    const pugi::xml_node ind = p.child("w:pPr").child("w:ind");
    // On the page: at the numbers' right end, inside the paragraph's right edge.
    const int at = left + stop.node().attribute("w:pos").as_int();
    EXPECT_NEAR(at, 545 * 20, 40);
    EXPECT_LE(at, width - right - ind.attribute("w:right").as_int());
  }
}

// A book sets its text block further in on odd pages than on even ones, and
// its title page further still. Each page's body text and running header stay
// where the source has them, whichever page the section's margins came from.
TEST(RunningHeaders, MirroredPagesKeepTheirTextWhereTheSourceHasIt) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  pdf.AddPage().Text(testsupport::kHelveticaBold, 24, 200, 200, "The Garden Book");
  const auto leftOf = [](int number) { return number % 2 == 0 ? 60.0 : 90.0; };
  for (int number = 2; number <= 5; ++number) {
    testsupport::PdfBuilder::Page& p = pdf.AddPage();
    const std::string n = std::to_string(number);
    const double x = leftOf(number);
    p.Text(testsupport::kTimes, 10, x, 40, "The Garden Book")
        .Text(testsupport::kTimes, 10, x + 430 - 5.0 * static_cast<double>(n.size()), 40, n);
    for (int line = 0; line < 3; ++line)
      p.Text(testsupport::kTimes, 11, x, 100 + 14 * line,
             "Body of page " + n + " line " + std::to_string(line) +
                 " that runs across the whole measure of the page.");
  }
  pdf.Save(dir / "book.pdf");

  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "flowing" : "exact");
    const auto parts = testsupport::ReadZip(
        Convert(dir / "book.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx, mode));
    pugi::xml_document doc;
    doc.load_string(parts.at("word/document.xml").c_str());
    const int margin = doc.select_node("//w:sectPr/w:pgMar").node().attribute("w:left").as_int();
    for (const pugi::xpath_node& m : doc.select_nodes("//w:sectPr/w:pgMar"))
      EXPECT_EQ(m.node().attribute("w:left").as_int(), margin);
    const auto leftEdge = [&](pugi::xml_node p) {
      return margin + p.child("w:pPr").child("w:ind").attribute("w:left").as_int();
    };
    if (mode == 0) {
      const auto body = Body(doc);
      for (int number = 2; number <= 5; ++number) {
        const int i = Find(body, "Body of page " + std::to_string(number));
        ASSERT_GE(i, 0) << number;
        EXPECT_NEAR(leftEdge(body[i].node), leftOf(number) * 20, 20) << number;
      }
    }
    // One header per side, its title at the side's left edge and the
    // number's stop at the number (its left or right end, by the stop's kind).
    std::set<int> lefts;
    for (const auto& [name, xml] : parts) {
      if (name.rfind("word/header", 0) != 0 || xml.find("Garden") == std::string::npos) continue;
      pugi::xml_document header;
      header.load_string(xml.c_str());
      const pugi::xml_node p = header.select_node("//w:p").node();
      const int left = leftEdge(p);
      lefts.insert((left + 100) / 200 * 10);
      const pugi::xml_node stop = p.select_node("w:pPr/w:tabs/w:tab[last()]").node();
      const int end = std::string(stop.attribute("w:val").value()) == "right" ? 430 : 425;
      EXPECT_NEAR(margin + stop.attribute("w:pos").as_int(), left + end * 20, 40) << name;
    }
    EXPECT_EQ(lefts, (std::set<int>{60, 90}));
  }

  // RTF: the same left edges through each paragraph's indent.
  const std::string rtf =
      ReadFile(Convert(dir / "book.pdf", dir.path(), PdfToWordConverterBase::kOutputRtf));
  std::smatch margin;
  ASSERT_TRUE(std::regex_search(rtf, margin, std::regex("\\\\marglsxn(\\d+)")));
  for (int number = 2; number <= 5; ++number) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        rtf, m,
        std::regex("\\\\pard\\\\plain[^ ]*?\\\\li(-?\\d+)[^{]*\\{[^}]* Body of page " +
                   std::to_string(number))))
        << number;
    EXPECT_NEAR(std::stoi(margin[1]) + std::stoi(m[1]), leftOf(number) * 20, 20) << number;
  }
}

// A title page without a header does not move the headers of the pages
// that have one, and a page number set a few ems before the title is a piece
// of its own. Exact mode writes the header in lines of exact height and
// places it by its baseline.
TEST(RunningHeaders, StandWhereThePagesWithAHeaderHaveThem) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  // The title page's text starts high: half its top margin is far above the
  // headers of the other pages.
  pdf.AddPage().Text(testsupport::kHelveticaBold, 24, 72, 80, "Garden Notes");
  for (int number = 2; number <= 5; ++number) {
    testsupport::PdfBuilder::Page& p = pdf.AddPage();
    p.Text(testsupport::kTimes, 10, 72, 56, std::to_string(number))
        .Text(testsupport::kTimes, 10, 105, 56, "Garden Notes: Soil and Seeds");
    for (int line = 0; line < 3; ++line)
      p.Text(testsupport::kTimes, 11, 72, 100 + 14 * line,
             "Body of page " + std::to_string(number) + " line " + std::to_string(line) +
                 " that runs across the whole measure of the page.");
  }
  pdf.Save(dir / "notes.pdf");

  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "flowing" : "exact");
    const auto parts = testsupport::ReadZip(
        Convert(dir / "notes.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx, mode));
    pugi::xml_document header;
    header.load_string(parts.at("word/header1.xml").c_str());
    const pugi::xml_node p = header.select_node("/w:hdr/w:p").node();
    EXPECT_EQ(TextOf(p), "2Garden Notes: Soil and Seeds");
    EXPECT_STREQ(p.select_node("w:fldSimple").node().attribute("w:instr").value(), " PAGE ");
    EXPECT_NEAR(p.select_node("w:pPr/w:tabs/w:tab").node().attribute("w:pos").as_int(),
                (105 - 72) * 20, 20);
    pugi::xml_document doc;
    doc.load_string(parts.at("word/document.xml").c_str());
    const auto distances = doc.select_nodes("//w:sectPr/w:pgMar");
    ASSERT_EQ(distances.size(), 1u);
    const float distance = distances.first().node().attribute("w:header").as_float() / 20.f;
    if (mode == 0) {
      // The header's top, about an ascent above its baseline.
      EXPECT_NEAR(distance, 46.f, 2.f);
      continue;
    }
    const pugi::xml_node spacing = p.child("w:pPr").child("w:spacing");
    EXPECT_STREQ(spacing.attribute("w:lineRule").value(), "exact");
    EXPECT_NEAR(distance + 0.8f * spacing.attribute("w:line").as_float() / 20.f, 56.f, 0.2f);
  }
  const std::string rtf =
      ReadFile(Convert(dir / "notes.pdf", dir.path(), PdfToWordConverterBase::kOutputRtf, 1));
  // The section of the pages with the header (the title page has its own).
  const std::regex headery("\\\\headery(\\d+)");
  std::vector<int> distances;
  for (auto m = std::sregex_iterator(rtf.begin(), rtf.end(), headery); m != std::sregex_iterator();
       ++m)
    distances.push_back(std::stoi((*m)[1]));
  ASSERT_FALSE(distances.empty());
  EXPECT_NEAR(distances.back() / 20.f + 0.8f * 12.f, 56.f, 0.2f);
}

// Without link annotations the entries find their headings through the
// outline, in its order, so a title used twice leads to the right one. A link
// to a page left out of the conversion is no link.
TEST(ContentsPages, EntriesWithoutLinksLeadToTheOutlinesHeadings) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  testsupport::PdfBuilder::Page& contents = pdf.AddPage();
  const struct {
    const char* text;
    const char* page;
  } entries[] = {{"1 Basics", "1"},
                 {"1.1 Overview", "1"},
                 {"2 Advanced use", "2"},
                 {"2.1 Overview", "2"},
                 {"Index", "3"}};
  double top = 100;
  for (const auto& e : entries) {
    contents.Text(testsupport::kTimes, 10, 72, top, std::string(e.text) + " . . . . . . . . . .");
    contents.Text(testsupport::kTimes, 10, 535, top, e.page);
    top += 16;
  }
  for (const char* chapter : {"Basics", "Advanced use"}) {
    testsupport::PdfBuilder::Page& body = pdf.AddPage();
    body.Text(testsupport::kHelveticaBold, 16, 72, 110, chapter);
    body.Text(testsupport::kTimes, 11, 72, 140, "What this chapter is about, in one line.");
    body.Text(testsupport::kHelveticaBold, 16, 72, 210, "Overview");
    body.Text(testsupport::kTimes, 11, 72, 250, "The overview's text.");
    const int page = chapter[0] == 'B' ? 1 : 2;
    pdf.AddOutline(chapter, page, 95);
    pdf.AddOutline("Overview", page, 195);
  }
  pdf.AddPage().Text(testsupport::kTimes, 11, 72, 110, "Index page.");
  pdf.Save(dir / "outline.pdf");

  // Every anchor names a bookmark the document holds.
  const auto bookmarks = [](const pugi::xml_document& doc) {
    std::map<std::string, std::string> heading;  // bookmark -> its paragraph's text
    for (pugi::xpath_node b : doc.select_nodes("//w:bookmarkStart"))
      heading[b.node().attribute("w:name").value()] = TextOf(b.node().parent());
    for (pugi::xpath_node h : doc.select_nodes("//w:hyperlink"))
      EXPECT_TRUE(heading.count(h.node().attribute("w:anchor").value()));
    return heading;
  };
  pugi::xml_document doc;
  doc.load_string(testsupport::ReadZip(
                      Convert(dir / "outline.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx))
                      .at("word/document.xml")
                      .c_str());
  const auto heading = bookmarks(doc);
  const auto body = Body(doc);
  std::vector<std::string> anchors;
  int at = -1;
  for (const auto& e : entries) {
    at = Find(body, e.text, static_cast<size_t>(at + 1));
    ASSERT_GE(at, 0) << e.text;
    anchors.push_back(body[at].node.child("w:hyperlink").attribute("w:anchor").value());
  }
  ASSERT_EQ(anchors.size(), 5u);
  EXPECT_EQ(heading.at(anchors[0]), "Basics");
  EXPECT_EQ(heading.at(anchors[1]), "Overview");
  EXPECT_EQ(heading.at(anchors[2]), "Advanced use");
  EXPECT_EQ(heading.at(anchors[3]), "Overview");
  EXPECT_NE(anchors[1], anchors[3]) << "each Overview leads to its own chapter's";
  EXPECT_EQ(anchors[4], "") << "no outline entry, no link";

  // The first two pages alone: the second chapter is not there to lead to.
  TempDir part;
  Recording<PdfToWordConverterBase> c;
  c.AddSourceFile(dir / "outline.pdf");
  c.SetOutputDirectory(part.path());
  c.SetPageRange(*PageRange::Parse("1-2"));
  c.Convert();
  ASSERT_EQ(c.Status(), StatusCode::Success);
  pugi::xml_document first;
  first.load_string(testsupport::ReadZip(c.Path()).at("word/document.xml").c_str());
  bookmarks(first);
  EXPECT_EQ(first.select_nodes("//w:hyperlink").size(), 2u);

  // HTML: each entry's link leads to an anchor in its heading; the part holds
  // no link to a missing anchor.
  const auto htmlLinks = [&](const std::string& range) {
    TempDir out;
    Recording<PdfToHtmlConverterBase> html;
    html.AddSourceFile(dir / "outline.pdf");
    html.SetOutputDirectory(out.path());
    if (!range.empty()) html.SetPageRange(*PageRange::Parse(range));
    html.Convert();
    EXPECT_EQ(html.Status(), StatusCode::Success);
    const std::string page = ReadFile(html.Path());
    std::vector<std::string> led;  // per link, the text of the paragraph it leads to
    const std::string href = "<a href=\"#";
    for (size_t at = page.find(href); at != std::string::npos; at = page.find(href, at + 1)) {
      const std::string name =
          page.substr(at + href.size(), page.find('"', at + href.size()) - at - href.size());
      const size_t target = page.find("<a id=\"" + name + "\"></a>");
      if (target == std::string::npos) {
        led.push_back("(nowhere)");
        continue;
      }
      std::string text;
      for (size_t i = target; i < page.find('\n', target); ++i)
        if (page[i] == '<')
          i = page.find('>', i);
        else
          text += page[i];
      led.push_back(text);
    }
    return led;
  };
  EXPECT_EQ(htmlLinks(""),
            (std::vector<std::string>{"Basics", "Overview", "Advanced use", "Overview"}));
  EXPECT_EQ(htmlLinks("1-2"), (std::vector<std::string>{"Basics", "Overview"}));
}

class TextDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = dir_ / "pages.pdf";
    wordtest::WriteTextDocument(source_, 3);
  }
  TempDir dir_;
  std::string source_;
};

TEST_F(TextDocument, ProgressPerPageAndAFreeName) {
  TempDir out;
  std::ofstream(out / "pages.docx") << "keep me";
  Recording<PdfToWordConverterBase> c;
  c.AddSourceFile(source_);
  c.SetOutputDirectory(out.path());
  c.Convert();
  ASSERT_EQ(c.Status(), StatusCode::Success);
  EXPECT_EQ(fs::path(c.Path()).filename(), "pages (2).docx");
  EXPECT_EQ(ReadFile(out / "pages.docx"), "keep me");
  std::vector<int> pages;
  for (const auto& e : c.events)
    if (std::string(e.StatusDescription) == kPhasePage) {
      EXPECT_EQ(e.MaxProgress, 3);
      pages.push_back(e.Progress);
    }
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(std::string(c.events.back().StatusDescription), kPhaseWriting);
  EXPECT_EQ(c.events.back().Progress, 100);
}

TEST(PageEnds, ASentenceRunsOnAcrossThePageBreak) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  const char* lines[] = {"The committee met on several occasions during the year and discussed",
                         "the budget, the schedule and the staffing of the new regional office in"};
  for (int page = 0; page < 2; ++page) {
    testsupport::PdfBuilder::Page& p = pdf.AddPage();
    for (int i = 0; i < 30; ++i)
      p.Text(testsupport::kTimes, 11, 72, 100 + 15 * i,
             page == 1 && i == 0 ? "detail." : lines[i % 2]);
    if (page == 1) p.Text(testsupport::kTimes, 11, 72, 600, "A new paragraph starts here.");
  }
  pdf.Save(dir / "flow.pdf");
  const std::string path =
      Convert(dir / "flow.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx);
  pugi::xml_document doc;
  doc.load_string(testsupport::ReadZip(path).at("word/document.xml").c_str());
  const auto body = Body(doc);
  const int joined = Find(body, "regional office in detail.");
  ASSERT_GE(joined, 0) << "the sentence is one paragraph";
  EXPECT_FALSE(doc.select_node("//w:pageBreakBefore")) << "no break inside the sentence";
  EXPECT_GT(Find(body, "A new paragraph starts here."), joined);
}

TEST(PageEnds, ATableGoesOnAcrossThePageBreak) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  const char* rows[2][3] = {{"Alpha", "Beta", "Gamma"}, {"Delta", "Epsilon", "Zeta"}};
  for (int page = 0; page < 2; ++page) {
    testsupport::PdfBuilder::Page& p = pdf.AddPage();
    const double top = page == 0 ? 650 : 72;
    if (page == 0) p.Text(testsupport::kTimes, 11, 72, 620, "The figures follow.");
    // A heading row the page repeats, then two rows of its own.
    for (int r = 0; r <= 3; ++r) p.Line(72, top + 20 * r, 372, top + 20 * r);
    for (double x : {72.0, 172.0, 272.0, 372.0}) p.Line(x, top, x, top + 60);
    for (int c = 0; c < 3; ++c) {
      p.Text(testsupport::kHelvetica, 10, 78 + 100 * c, top + 14,
             std::string("Head ") + char('A' + c));
      for (int r = 0; r < 2; ++r)
        p.Text(testsupport::kHelvetica, 10, 78 + 100 * c, top + 34 + 20 * r,
               std::string(rows[r][c]) + " " + std::to_string(page));
    }
  }
  pdf.Save(dir / "split.pdf");
  const std::string path =
      Convert(dir / "split.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx);
  pugi::xml_document doc;
  doc.load_string(testsupport::ReadZip(path).at("word/document.xml").c_str());
  const auto tables = doc.select_nodes("//w:tbl");
  ASSERT_EQ(tables.size(), 1u);
  std::vector<std::string> firstColumn;
  for (pugi::xml_node tr : tables.first().node().children("w:tr"))
    firstColumn.push_back(TextOf(tr.child("w:tc")));
  EXPECT_EQ(firstColumn,
            (std::vector<std::string>{"Head A", "Alpha 0", "Delta 0", "Alpha 1", "Delta 1"}));
  // The heading row repeats on every page, as it did in the source.
  EXPECT_TRUE(tables.first().node().child("w:tr").child("w:trPr").child("w:tblHeader"));
}

// A ruled table whose first column holds one cell over two rows (no rule
// between them there): the cell stays merged in every format.
TEST(RuledTable, AVerticallyMergedCellStaysMergedInDocxRtfAndHtml) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  testsupport::PdfBuilder::Page& p = pdf.AddPage();
  p.Text(testsupport::kTimes, 11, 72, 80, "Quarterly figures by region.");
  // Rows at 100, 120, 140, 160; columns at 72, 172, 272, 372. Row 2 and 3
  // share the first cell ("North").
  p.Line(72, 100, 372, 100)
      .Line(72, 120, 372, 120)
      .Line(172, 140, 372, 140)
      .Line(72, 160, 372, 160);
  for (double x : {72.0, 172.0, 272.0, 372.0}) p.Line(x, 100, x, 160);
  const char* cells[3][3] = {
      {"Region", "Quarter", "Sales"}, {"North", "Q1", "120"}, {nullptr, "Q2", "135"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (cells[r][c]) p.Text(testsupport::kHelvetica, 10, 78 + 100 * c, 114 + 20 * r, cells[r][c]);
  pdf.Save(dir / "merged.pdf");

  const std::string docx =
      Convert(dir / "merged.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx);
  pugi::xml_document doc;
  doc.load_string(testsupport::ReadZip(docx).at("word/document.xml").c_str());
  const auto rows = doc.select_nodes("//w:tbl/w:tr");
  ASSERT_EQ(rows.size(), 3u);
  pugi::xml_node north = rows[1].node().child("w:tc");
  pugi::xml_node below = rows[2].node().child("w:tc");
  EXPECT_EQ(TextOf(north), "North");
  EXPECT_STREQ(north.child("w:tcPr").child("w:vMerge").attribute("w:val").value(), "restart");
  ASSERT_TRUE(below.child("w:tcPr").child("w:vMerge"));
  EXPECT_STREQ(below.child("w:tcPr").child("w:vMerge").attribute("w:val").value(), "");
  EXPECT_EQ(TextOf(below), "");

  const std::string rtf =
      ReadFile(Convert(dir / "merged.pdf", dir.path(), PdfToWordConverterBase::kOutputRtf));
  const size_t first = rtf.find("\\clvmgf");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(rtf.find("\\clvmrg", first), std::string::npos);

  Recording<PdfToHtmlConverterBase> html;
  html.AddSourceFile(dir / "merged.pdf");
  html.SetOutputDirectory(dir.path());
  html.SetOverwriteMode(1);
  html.Convert();
  ASSERT_EQ(html.Status(), StatusCode::Success);
  const std::string page = ReadFile(html.Path());
  const size_t merged = page.find("<td rowspan=\"2\"");
  ASSERT_NE(merged, std::string::npos) << page;
  EXPECT_LT(page.find("North", merged), page.find("</td>", merged));
  // The last row has only the two cells beside the merged one.
  const std::string lastRow = page.substr(page.rfind("<tr>"));
  size_t lastRowCells = 0;
  for (size_t at = lastRow.find("<td"); at != std::string::npos; at = lastRow.find("<td", at + 1))
    ++lastRowCells;
  EXPECT_EQ(lastRowCells, 2u);
}

TEST(PageEnds, SidewaysTextOnAnUprightPageIsTurned) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  // A landscape table printed on a portrait page: every line runs upwards.
  testsupport::PdfBuilder::Page& p = pdf.AddPage();
  p.TurnedText(testsupport::kTimes, 11, 100, 72, "First line of the turned page.");
  p.TurnedText(testsupport::kTimes, 11, 115, 72, "Second line follows it.");
  pdf.Save(dir / "sideways.pdf");
  const std::string path =
      Convert(dir / "sideways.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx);
  pugi::xml_document doc;
  doc.load_string(testsupport::ReadZip(path).at("word/document.xml").c_str());
  const auto body = Body(doc);
  const int first = Find(body, "First line of the turned page.");
  ASSERT_GE(first, 0);
  EXPECT_GE(Find(body, "Second line follows it."), first);
  pugi::xml_node size = doc.select_node("//w:body/w:sectPr/w:pgSz").node();
  EXPECT_STREQ(size.attribute("w:orient").value(), "landscape");
}

TEST_F(TextDocument, PageRangeConvertsOnlyThosePages) {
  TempDir out;
  Recording<PdfToWordConverterBase> c;
  c.AddSourceFile(source_);
  c.SetOutputDirectory(out.path());
  c.SetPageRange(*PageRange::Parse("2"));
  c.Convert();
  ASSERT_EQ(c.Status(), StatusCode::Success);
  const std::string doc = testsupport::ReadZip(c.Path()).at("word/document.xml");
  EXPECT_NE(doc.find("Section 2"), std::string::npos);
  EXPECT_EQ(doc.find("Section 1"), std::string::npos);
  EXPECT_EQ(doc.find("Section 3"), std::string::npos);
  // One page: no break inside the document.
  EXPECT_EQ(doc.find("pageBreakBefore"), std::string::npos);
}

TEST_F(TextDocument, CancelledOrFailedConversionsLeaveNothing) {
  TempDir out;
  Recording<PdfToWordConverterBase> cancelled;
  cancelled.cancelAtPage = 1;
  cancelled.AddSourceFile(source_);
  cancelled.SetOutputDirectory(out.path());
  cancelled.Convert();
  EXPECT_EQ(cancelled.Status(), StatusCode::Cancelled);

  std::ofstream(dir_ / "fake.pdf") << "this is not a PDF";
  Recording<PdfToWordConverterBase> broken;
  broken.AddSourceFile(dir_ / "fake.pdf");
  broken.SetOutputDirectory(out.path());
  broken.Convert();
  EXPECT_EQ(broken.Status(), StatusCode::Failed);

  Recording<PdfToWordConverterBase> unknownType;
  unknownType.SetOutputType(2);
  unknownType.AddSourceFile(source_);
  unknownType.SetOutputDirectory(out.path());
  unknownType.Convert();
  EXPECT_EQ(unknownType.Status(), StatusCode::Failed);
  EXPECT_TRUE(out.List().empty());
}

// A bar chart drawn with paths between two paragraphs: axes, bars, tick
// labels, an axis title and a caption below.
void WriteBarChart(const std::string& path) {
  testsupport::PdfBuilder pdf;
  testsupport::PdfBuilder::Page& p = pdf.AddPage();
  const double h = 792;
  p.Text(testsupport::kTimes, 11, 72, 100, "Sales of drinks and food in the last quarter follow.");
  p.Line(150, 200, 150, 380).Line(150, 380, 450, 380);
  const double heights[] = {120, 80, 150};
  for (int i = 0; i < 3; ++i) {
    std::ostringstream bar;
    bar << "0.8 0.2 0.2 rg " << 180 + 100 * i << " " << h - 380 << " 50 " << heights[i] << " re f";
    p.Operators(bar.str());
  }
  for (int i = 0; i < 3; ++i) p.Line(146, 380 - 75 * i, 150, 380 - 75 * i, 0.5);
  p.Text(testsupport::kHelvetica, 8, 138, 383, "0")
      .Text(testsupport::kHelvetica, 8, 134, 308, "50")
      .Text(testsupport::kHelvetica, 8, 130, 233, "100");
  p.Text(testsupport::kHelvetica, 8, 195, 392, "Beer")
      .Text(testsupport::kHelvetica, 8, 295, 392, "Wine")
      .Text(testsupport::kHelvetica, 8, 395, 392, "Meat");
  p.Text(testsupport::kHelvetica, 9, 265, 408, "Drinks and food");
  p.Text(testsupport::kTimes, 11, 200, 440, "Figure 1: Consumption per category.");
  p.Text(testsupport::kTimes, 11, 72, 480, "The chart shows that meat leads the list.");
  pdf.Save(path);
}

// Width and height of a PNG, from its header.
std::pair<int, int> PngSize(const std::string& png) {
  auto at = [&](size_t i) {
    return static_cast<int>(
        static_cast<unsigned char>(png[i]) << 24 | static_cast<unsigned char>(png[i + 1]) << 16 |
        static_cast<unsigned char>(png[i + 2]) << 8 | static_cast<unsigned char>(png[i + 3]));
  };
  return png.size() < 24 ? std::make_pair(0, 0) : std::make_pair(at(16), at(20));
}

TEST(DrawnFigures, AChartBecomesOnePictureWhereItStoodWithoutItsLabelsAsText) {
  TempDir dir;
  WriteBarChart(dir / "chart.pdf");
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "flowing" : "exact");
    TempDir out;
    const auto parts = testsupport::ReadZip(
        Convert(dir / "chart.pdf", out.path(), PdfToWordConverterBase::kOutputDocx, mode));
    pugi::xml_document doc;
    doc.load_string(parts.at("word/document.xml").c_str());
    const auto drawings = doc.select_nodes("//w:drawing");
    ASSERT_EQ(drawings.size(), 1u);
    for (const char* label : {"Beer", "Wine", "Meat", "Drinks and food", "100"})
      EXPECT_EQ(TextOf(doc.child("w:document")).find(label), std::string::npos) << label;
    const auto body = Body(doc);
    const int above = Find(body, "Sales of drinks");
    const int caption = Find(body, "Figure 1: Consumption per category.");
    ASSERT_GE(above, 0);
    ASSERT_GE(caption, 0) << "the caption stays text";
    // Rendered at twice the page's resolution: two pixels per point.
    const pugi::xml_node extent = drawings.first().node().select_node(".//wp:extent").node();
    const double widthPt = extent.attribute("cx").as_double() / 12700;
    const double heightPt = extent.attribute("cy").as_double() / 12700;
    EXPECT_NEAR(widthPt, 450 - 130, 8);
    EXPECT_NEAR(heightPt, 418 - 200, 8);
    const auto [pw, ph] = PngSize(parts.at("word/media/image1.png"));
    EXPECT_NEAR(pw, 2 * widthPt, 3);
    EXPECT_NEAR(ph, 2 * heightPt, 3);
    if (mode == 0) {
      int picture = -1;
      for (size_t i = 0; i < body.size(); ++i)
        if (body[i].node.select_node(".//w:drawing")) picture = static_cast<int>(i);
      EXPECT_GT(picture, above);
      EXPECT_LT(picture, caption);
    } else {
      const pugi::xml_node anchor = drawings.first().node().child("wp:anchor");
      ASSERT_TRUE(anchor);
      EXPECT_NEAR(anchor.child("wp:positionH").child("wp:posOffset").text().as_double() / 12700,
                  130, 6);
      EXPECT_NEAR(anchor.child("wp:positionV").child("wp:posOffset").text().as_double() / 12700,
                  200, 6);
    }
  }
}

// A round warning sign drawn with curves, its top left corner at (x, top).
std::string DrawnIcon(double x, double top, double size) {
  const double r = size / 2, cx = x + r, cy = 792 - top - r, k = 0.55 * r;
  std::ostringstream o;
  o << "1.5 w " << cx + r << " " << cy << " m " << cx + r << " " << cy + k << " " << cx + k << " "
    << cy + r << " " << cx << " " << cy + r << " c " << cx - k << " " << cy + r << " " << cx - r
    << " " << cy + k << " " << cx - r << " " << cy << " c " << cx - r << " " << cy - k << " "
    << cx - k << " " << cy - r << " " << cx << " " << cy - r << " c " << cx + k << " " << cy - r
    << " " << cx + r << " " << cy - k << " " << cx + r << " " << cy << " c S " << cx - 1.5 << " "
    << cy - 3 << " 3 " << r << " re f";
  return o.str();
}

TEST(DrawnFigures, AnIconBesideANoteFloatsBesideItsText) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  testsupport::PdfBuilder::Page& p = pdf.AddPage();
  p.Text(testsupport::kTimes, 11, 72, 100, "Read the note before you change the settings.");
  // The note: a rule above it, an icon at the left, its title and text set
  // clear of it (the title's border runs along the rule, out to its start).
  p.Line(72, 131, 540, 131, 0.5);
  p.Operators(DrawnIcon(80, 139, 24));
  p.Text(testsupport::kHelveticaBold, 10, 120, 146, "Warning")
      .Text(testsupport::kHelvetica, 10, 120, 159,
            "Never run the tool as the administrator of a machine that others use")
      .Text(testsupport::kHelvetica, 10, 120, 171,
            "at the same time: their open files may be lost without a warning.");
  p.Text(testsupport::kTimes, 11, 72, 220, "After the note the text goes on as before.");
  // An icon taller than the one line beside it would hang over what follows.
  p.Operators(DrawnIcon(80, 300, 40));
  p.Text(testsupport::kHelvetica, 10, 136, 310, "Short tip.");
  p.Text(testsupport::kTimes, 11, 72, 380, "The closing paragraph of the page stands here.");
  pdf.Save(dir / "note.pdf");

  TempDir out;
  pugi::xml_document doc;
  doc.load_string(DocumentXml(dir / "note.pdf", out.path()).c_str());
  const auto body = Body(doc);
  const int title = Find(body, "Warning");
  const int tip = Find(body, "Short tip.");
  ASSERT_GE(title, 0);
  ASSERT_GE(tip, 0);
  ASSERT_EQ(doc.select_nodes("//w:drawing").size(), 2u);
  // The note's icon is anchored in the note's first paragraph, no paragraph of its own.
  const pugi::xml_node anchor = body[title].node.select_node(".//wp:anchor").node();
  ASSERT_TRUE(anchor) << "the icon floats in the note's title";
  EXPECT_STREQ(anchor.child("wp:positionV").attribute("relativeFrom").value(), "paragraph");
  EXPECT_TRUE(anchor.child("wp:wrapNone"));
  EXPECT_NEAR(anchor.child("wp:positionH").child("wp:posOffset").text().as_double() / 12700, 80, 3);
  // Down from the title's top, as readers measure it: above its space before
  // and its top border (the rule), to the icon's top, 3 points below the
  // title's text (its baseline at 146 less the ascent).
  const pugi::xml_node props = body[title].node.child("w:pPr");
  const pugi::xml_node rule = props.child("w:pBdr").child("w:top");
  ASSERT_TRUE(rule) << "the rule is the title's border";
  const double above = props.child("w:spacing").attribute("w:before").as_double() / 20 +
                       rule.attribute("w:space").as_double() +
                       rule.attribute("w:sz").as_double() / 8;
  EXPECT_GT(above, 4);
  EXPECT_NEAR(anchor.child("wp:positionV").child("wp:posOffset").text().as_double() / 12700,
              3 + above, 2);
  EXPECT_EQ(body[title - 1].text, "Read the note before you change the settings.");
  // The tall icon stays in the flow, in a paragraph of its own before its text.
  EXPECT_TRUE(body[tip - 1].node.select_node(".//wp:inline"));
  EXPECT_TRUE(body[tip - 1].text.empty());

  // RTF: a shape anchored to the title's paragraph; the tall icon a picture of its own.
  const std::string rtf =
      ReadFile(Convert(dir / "note.pdf", out.path(), PdfToWordConverterBase::kOutputRtf));
  const size_t shape = rtf.find("{\\shp{");
  ASSERT_NE(shape, std::string::npos);
  const size_t paragraphEnd = rtf.find("\\par\n", shape);
  EXPECT_NE(rtf.find("\\shpbypara", shape), std::string::npos);
  EXPECT_LT(rtf.find("Warning", shape), paragraphEnd) << "in the title's paragraph";
  EXPECT_EQ(rtf.find("{\\shp{", shape + 1), std::string::npos);
  const size_t tall = rtf.find("{\\pict", rtf.find("}}}}", shape));
  ASSERT_NE(tall, std::string::npos);
  EXPECT_LT(tall, rtf.find("Short tip."));
}

TEST(Listings, MonospacedLinesKeepTheirBreaksAndLeadingBlanksInEveryFormat) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  testsupport::PdfBuilder::Page& p = pdf.AddPage();
  p.Text(testsupport::kTimes, 11, 72, 100, "The function below adds the prices of a cart.");
  // Courier 10 is 6 points a character: x = 72 + 6 * column.
  const std::vector<std::string> expected = {"def total(items):", "    # sum the prices",
                                             "    return sum(i.price for i in items) - dis-",
                                             "        count", "x = total(cart)     # a gap"};
  p.Text(testsupport::kCourier, 10, 72, 130, "def total(items):")
      .Text(testsupport::kCourier, 10, 96, 142, "# sum the prices")
      .Text(testsupport::kCourier, 10, 96, 154, "return sum(i.price for i in items) - dis-")
      .Text(testsupport::kCourier, 10, 120, 166, "count")
      .Text(testsupport::kCourier, 10, 72, 178, "x = total(cart)")
      .Text(testsupport::kCourier, 10, 192, 178, "# a gap");
  p.Text(testsupport::kTimes, 11, 72, 210, "It returns the total of the cart.");
  pdf.Save(dir / "code.pdf");

  TempDir out;
  pugi::xml_document doc;
  doc.load_string(DocumentXml(dir / "code.pdf", out.path()).c_str());
  const auto body = Body(doc);
  std::vector<std::string> lines;
  int listing = -1;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i].style != "Code") continue;
    EXPECT_EQ(listing, -1) << "one paragraph holds the listing";
    listing = static_cast<int>(i);
    std::string line;
    pugi::xpath_node_set pieces = body[i].node.select_nodes(".//w:t | .//w:br");
    pieces.sort();
    for (pugi::xpath_node x : pieces) {
      const pugi::xml_node n = x.node();
      if (std::string(n.name()) == "w:br") {
        lines.push_back(line);
        line.clear();
      } else {
        line += n.text().get();
      }
    }
    lines.push_back(line);
  }
  EXPECT_EQ(lines, expected);
  EXPECT_LT(Find(body, "The function below"), listing);
  EXPECT_GT(Find(body, "It returns the total"), listing);

  const std::string rtf =
      ReadFile(Convert(dir / "code.pdf", out.path(), PdfToWordConverterBase::kOutputRtf));
  size_t breaks = 0;
  for (size_t at = rtf.find("\\line "); at != std::string::npos; at = rtf.find("\\line ", at + 1))
    ++breaks;
  EXPECT_EQ(breaks, expected.size() - 1);
  EXPECT_NE(rtf.find("    return sum("), std::string::npos);

  Recording<PdfToHtmlConverterBase> html;
  html.AddSourceFile(dir / "code.pdf");
  html.SetOutputDirectory(out.path());
  html.Convert();
  const std::string page = ReadFile(html.Path());
  const size_t pre = page.find("<pre");
  ASSERT_NE(pre, std::string::npos);
  std::string text;
  for (size_t i = page.find('>', pre) + 1; i < page.find("</pre>", pre); ++i) {
    if (page[i] == '<') {
      i = page.find('>', i);
      continue;
    }
    text += page[i];
  }
  std::string joined;
  for (const std::string& l : expected) joined += (joined.empty() ? "" : "\n") + l;
  EXPECT_EQ(text, joined);
}

// Code in a frame drawn as separate rules, set letter-spaced (its pitch
// wider than the glyphs' advance), as typeset listings often are.
TEST(Listings, AFramedLetterSpacedListingIsOneBorderedListingNotATable) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  testsupport::PdfBuilder::Page& p = pdf.AddPage();
  p.Text(testsupport::kTimes, 11, 72, 100, "The script below draws the data.");
  // The frame: the top in three pieces, the sides one piece per line.
  p.Line(70, 120, 74, 120).Line(74, 120, 300, 120).Line(300, 120, 304, 120);
  for (int top = 120; top < 180; top += 12)
    p.Line(70, top, 70, top + 12).Line(304, top, 304, top + 12);
  p.Line(70, 180, 304, 180);
  const std::vector<std::string> expected = {"library(stats)", "  x <- c(1, 2)", "  y <- x * 2", "",
                                             "plot(x, main = \"Two\")"};
  std::string ops = "BT /F4 9 Tf 0.9 Tc 11 TL 80 672 Td";
  for (const std::string& line : expected) ops += " (" + line + ") '";
  p.Operators(ops + " ET");
  p.Text(testsupport::kTimes, 11, 72, 200, "It shows two points.");
  pdf.Save(dir / "framed.pdf");

  pugi::xml_document doc;
  doc.load_string(DocumentXml(dir / "framed.pdf", dir.path()).c_str());
  const auto body = Body(doc);
  std::vector<std::string> lines;
  int listings = 0;
  for (const BodyItem& item : body) {
    EXPECT_FALSE(item.table) << "the frame holds code, not a table";
    if (item.style != "Code") continue;
    ++listings;
    EXPECT_TRUE(item.node.child("w:pPr").child("w:pBdr").child("w:left")) << "the frame stays";
    std::string line;
    pugi::xpath_node_set pieces = item.node.select_nodes(".//w:t | .//w:br");
    pieces.sort();
    for (pugi::xpath_node x : pieces) {
      if (std::string(x.node().name()) == "w:br") {
        lines.push_back(line);
        line.clear();
      } else {
        line += x.node().text().get();
      }
    }
    lines.push_back(line);
  }
  EXPECT_EQ(listings, 1);
  EXPECT_EQ(lines, expected);
}

// A typewriter face narrower than the reader's fixed-pitch one (TeX's is
// 0.525 em, Courier New 0.6 em) gets negative character spacing, so a code
// line as long as the text block is not wrapped; Courier itself gets none.
TEST(Listings, ANarrowTypewriterFaceKeepsTheWidthOfItsLines) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  const std::string tt = pdf.AddFont("CMTT10", {}, 33);  // fixed pitch, 0.5 em
  testsupport::PdfBuilder::Page& p = pdf.AddPage();
  p.Text(testsupport::kTimes, 10, 72, 100, "The call below fills the whole line of the page.");
  // 92 characters: 460 pt at 0.5 em, 552 pt in Courier New, wider than the 468 pt block.
  const std::string longLine =
      "result <- aggregate(weight ~ feed + sex, data = chickens, FUN = mean, na.action = na.omit)";
  p.Text(tt.c_str(), 10, 72, 130, longLine)
      .Text(tt.c_str(), 10, 72, 142, "print(result)")
      .Text(tt.c_str(), 12, 72, 156, "summary(result)");
  p.Text(testsupport::kTimes, 10, 72, 190, "The same in the reader's own fixed-pitch face:");
  p.Text(testsupport::kCourier, 10, 72, 220, "str(result)");
  pdf.Save(dir / "narrow.pdf");

  TempDir out;
  pugi::xml_document doc;
  doc.load_string(DocumentXml(dir / "narrow.pdf", out.path()).c_str());
  // Each run's text and its spacing in twentieths of a point (0 when none).
  std::map<std::string, int> spacing;
  for (pugi::xpath_node r : doc.select_nodes("//w:r")) {
    const std::string text = TextOf(r.node());
    if (!text.empty())
      spacing[text.substr(0, 12)] =
          r.node().child("w:rPr").child("w:spacing").attribute("w:val").as_int();
  }
  const std::pair<const char*, int> cases[] = {
      {"result <- ag", -20},  // 5 pt against 6 pt at 10 pt
      {"summary(resu", -24},  // 6 pt against 7.2 pt at 12 pt
      {"str(result)", 0},     // Courier is the reader's own width
      {"The call bel", 0},    // proportional text keeps the reader's widths
  };
  for (const auto& [text, twips] : cases) {
    ASSERT_TRUE(spacing.count(text)) << text;
    EXPECT_EQ(spacing[text], twips) << text;
  }

  const std::string rtf =
      ReadFile(Convert(dir / "narrow.pdf", out.path(), PdfToWordConverterBase::kOutputRtf));
  EXPECT_NE(rtf.find("\\expndtw-20 " + longLine), std::string::npos);
  EXPECT_NE(rtf.find("\\expndtw-24 summary(result)"), std::string::npos);
  EXPECT_EQ(rtf.find("\\expndtw", rtf.find("str(result)") - 40), std::string::npos);
}

// Two pages under a ruled running header: a rule between two paragraphs, a
// grey stroked box around two lines of code, a tinted note box without an
// outline, and a plain closing paragraph.
void WriteRulesAndBoxes(const std::string& path) {
  testsupport::PdfBuilder pdf;
  for (int page = 0; page < 2; ++page) {
    testsupport::PdfBuilder::Page& p = pdf.AddPage();
    p.Text(testsupport::kHelvetica, 9, 72, 40, "Texavo field guide").Line(72, 48, 540, 48, 0.5);
    p.Line(72, 750, 540, 750, 0.5);  // over a footer without text
    if (page == 1) {
      p.Text(testsupport::kTimes, 11, 72, 90, "Page two has the same header.");
      continue;
    }
    p.Text(testsupport::kTimes, 11, 72, 90,
           "Rules and boxes drawn on the page come out as borders and shading.");
    p.Line(72, 118, 540, 118, 0.8);
    p.Text(testsupport::kTimes, 11, 72, 134, "The second section starts under a rule.");
    // PDF space: the code box spans 160..200 from the top, the note 220..250.
    p.Operators("0.8 g 66 592 480 40 re f 0 G 0.5 w 66 592 480 40 re S");
    p.Text(testsupport::kCourier, 10, 76, 176, "x <- c(1, 2, 3)")
        .Text(testsupport::kCourier, 10, 76, 188, "mean(x)");
    p.Operators("1 0.8 0.6 rg 66 542 480 30 re f");
    p.Text(testsupport::kTimes, 11, 76, 238, "Note: back up the files first.");
    p.Text(testsupport::kTimes, 11, 72, 290, "Plain closing paragraph without any box.");
    // A note's title under a rule that starts left of it.
    p.Line(72, 310, 540, 310, 0.5);
    p.Text(testsupport::kHelvetica, 11, 110, 324, "Caution");
  }
  pdf.Save(path);
}

// What a paragraph shows around its text: its fill ("" for none) and the
// colour of each drawn side, top, left, bottom, right ("" where none).
struct Framing {
  std::string fill;
  std::array<std::string, 4> sides;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

Framing DocxFraming(const pugi::xml_node& para) {
  Framing f;
  const pugi::xml_node ppr = para.child("w:pPr");
  if (pugi::xml_node shd = ppr.child("w:shd")) f.fill = Upper(shd.attribute("w:fill").value());
  const char* names[] = {"w:top", "w:left", "w:bottom", "w:right"};
  for (int i = 0; i < 4; ++i)
    if (pugi::xml_node side = ppr.child("w:pBdr").child(names[i]))
      f.sides[static_cast<size_t>(i)] = Upper(side.attribute("w:color").value());
  return f;
}

// The RTF paragraph holding text, read from its \pard to the text.
Framing RtfFraming(const std::string& rtf, const std::string& text) {
  Framing f;
  const size_t at = rtf.find(text);
  if (at == std::string::npos) return f;
  const std::string props = rtf.substr(rtf.rfind("\\pard", at), at - rtf.rfind("\\pard", at));
  std::vector<std::string> colors;  // index 0 is the reader's own colour
  const size_t table = rtf.find("{\\colortbl;");
  for (size_t i = rtf.find(";", table) + 1; rtf[i] != '}'; i = rtf.find(';', i) + 1) {
    char hex[8];
    int r = 0, g = 0, b = 0;
    std::sscanf(rtf.c_str() + i, "\\red%d\\green%d\\blue%d", &r, &g, &b);
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", r, g, b);
    colors.push_back(hex);
  }
  auto color = [&](size_t from, const char* word) {
    const size_t w = props.find(word, from);
    if (w == std::string::npos) return std::string("?");
    const size_t index = std::stoul(props.substr(w + std::strlen(word)));
    return index >= 1 && index <= colors.size() ? colors[index - 1] : std::string("?");
  };
  if (props.find("\\cbpat") != std::string::npos) f.fill = color(0, "\\cbpat");
  const char* names[] = {"\\brdrt\\", "\\brdrl\\", "\\brdrb\\", "\\brdrr\\"};
  for (int i = 0; i < 4; ++i) {
    const size_t side = props.find(names[i]);
    if (side != std::string::npos) f.sides[static_cast<size_t>(i)] = color(side, "\\brdrcf");
  }
  return f;
}

// The HTML paragraph holding text, from its block tag's style.
Framing HtmlFraming(const std::string& html, const std::string& text) {
  Framing f;
  const size_t at = html.find(text);
  if (at == std::string::npos) return f;
  const size_t open = html.rfind("<p", at);
  const std::string tag = html.substr(open, html.find('>', open) - open);
  auto after = [&](const std::string& key) {
    const size_t k = tag.find(key);
    return k == std::string::npos ? std::string() : Upper(tag.substr(k + key.size(), 6));
  };
  f.fill = after("background:#");
  const char* names[] = {"border-top:", "border-left:", "border-bottom:", "border-right:"};
  for (int i = 0; i < 4; ++i) {
    const size_t side = tag.find(names[i]);
    if (side != std::string::npos)
      f.sides[static_cast<size_t>(i)] = Upper(tag.substr(tag.find('#', side) + 1, 6));
  }
  return f;
}

TEST(RulesAndBoxes, BecomeBordersAndShadingInEveryFormat) {
  TempDir dir, out;
  WriteRulesAndBoxes(dir / "boxes.pdf");
  const std::string black = "000000", none;
  const struct {
    const char* text;
    Framing expected;
  } cases[] = {
      {"Rules and boxes drawn", {none, {none, none, none, none}}},
      {"The second section starts", {none, {black, none, none, none}}},
      {"mean(x)", {"CCCCCC", {black, black, black, black}}},
      // A fill without an outline may carry its colour to the box's edges.
      {"Note: back up", {"FFCC99", {"FFCC99", "FFCC99", "FFCC99", "FFCC99"}}},
      {"Plain closing paragraph", {none, {none, none, none, none}}},
  };

  const auto parts = testsupport::ReadZip(
      Convert(dir / "boxes.pdf", out.path(), PdfToWordConverterBase::kOutputDocx));
  pugi::xml_document doc;
  doc.load_string(parts.at("word/document.xml").c_str());
  const auto body = Body(doc);
  const std::string rtf =
      ReadFile(Convert(dir / "boxes.pdf", out.path(), PdfToWordConverterBase::kOutputRtf));
  Recording<PdfToHtmlConverterBase> html;
  html.AddSourceFile(dir / "boxes.pdf");
  html.SetOutputDirectory(out.path());
  html.Convert();
  const std::string page = ReadFile(html.Path());

  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const int at = Find(body, c.text);
    ASSERT_GE(at, 0);
    for (const auto& [format, got] :
         {std::pair<const char*, Framing>{"docx", DocxFraming(body[at].node)},
          {"rtf", RtfFraming(rtf, c.text)},
          {"html", HtmlFraming(page, c.text)}}) {
      EXPECT_EQ(got.fill, c.expected.fill) << format;
      // The note's edges may be drawn in its fill or left to the fill alone.
      for (size_t side = 0; side < 4; ++side)
        if (!(c.expected.fill == "FFCC99" && got.sides[side].empty())) {
          EXPECT_EQ(got.sides[side], c.expected.sides[side]) << format << " side " << side;
        }
    }
  }
  // The code stays one listing inside its box, not a picture of the box; the
  // rule is no paragraph of its own.
  EXPECT_EQ(doc.select_nodes("//w:drawing").size(), 0u);
  EXPECT_EQ(body[Find(body, "mean(x)")].style, "Code");
  EXPECT_EQ(Find(body, "mean(x)"), Find(body, "x <- c(1, 2, 3)"));
  EXPECT_EQ(Find(body, "The second section"), Find(body, "Rules and boxes") + 1);

  // The rule under the running header is its bottom border.
  pugi::xml_document header;
  header.load_string(parts.at("word/header1.xml").c_str());
  const pugi::xml_node title = header.select_node("//w:p[.//w:t]").node();
  EXPECT_EQ(TextOf(title), "Texavo field guide");
  EXPECT_EQ(DocxFraming(title).sides[2], black);
  EXPECT_EQ(parts.count("word/header2.xml"), 0u) << "both pages share the header";
  const size_t rtfHeader = rtf.find("{\\header ");
  ASSERT_NE(rtfHeader, std::string::npos);
  EXPECT_NE(rtf.find("\\brdrb", rtfHeader), std::string::npos);
  EXPECT_LT(rtf.find("\\brdrb", rtfHeader), rtf.find("Texavo field guide", rtfHeader));
  // The rule over the empty footer is the footer's, not a paragraph after the
  // page's last line.
  pugi::xml_document footer;
  footer.load_string(parts.at("word/footer1.xml").c_str());
  EXPECT_EQ(footer.select_nodes("//w:pBdr/w:bottom").size(), 1u);
  EXPECT_EQ(doc.select_nodes("//w:body/w:p[not(.//w:t)]/w:pPr/w:pBdr").size(), 0u);
}

// Positioned on the page, a shaded box's text stays where the source sets it:
// its frame starts at the text (less the box's edge), and no border space
// above or below it could make the box taller than the source's. A title
// under a rule that starts left of it stays where it stood.
TEST(RulesAndBoxes, ExactModeKeepsShadedTextInPlace) {
  TempDir dir, out;
  WriteRulesAndBoxes(dir / "boxes.pdf");
  const auto parts = testsupport::ReadZip(
      Convert(dir / "boxes.pdf", out.path(), PdfToWordConverterBase::kOutputDocx, 1));
  pugi::xml_document doc;
  doc.load_string(parts.at("word/document.xml").c_str());
  const auto body = Body(doc);
  // Box tops 160 (code) and 220 (note); the first text line's top lies lower.
  for (const auto& [text, boxTop] :
       {std::pair<const char*, float>{"mean(x)", 160.f}, {"Note: back up", 220.f}}) {
    SCOPED_TRACE(text);
    const int at = Find(body, text);
    ASSERT_GE(at, 0);
    const pugi::xml_node ppr = body[at].node.child("w:pPr");
    const float y = ppr.child("w:framePr").attribute("w:y").as_float() / 20.f;
    EXPECT_GT(y, boxTop + 2.f);
    EXPECT_LT(y, boxTop + 12.f);
    for (const char* side : {"w:top", "w:bottom"})
      if (pugi::xml_node b = ppr.child("w:pBdr").child(side)) {
        EXPECT_EQ(b.attribute("w:space").as_int(), 0) << side;
      }
  }
  // The footer's rule stands where the page has it, not where the footer's
  // margin would put it.
  const auto rules = doc.select_nodes("//w:p[w:pPr/w:pBdr/w:bottom][not(.//w:t)]/w:pPr/w:framePr");
  ASSERT_EQ(rules.size(), 2u);
  for (const auto& r : rules) EXPECT_NEAR(r.node().attribute("w:y").as_float() / 20.f, 749.f, 2.f);
  for (const auto& [name, text] : parts)
    if (name.rfind("word/footer", 0) == 0) {
      EXPECT_EQ(text.find("w:pBdr"), std::string::npos) << name;
    }
  // A title bordered by a rule wider than itself keeps its place in its frame.
  const int title = Find(body, "Caution");
  ASSERT_GE(title, 0);
  const pugi::xml_node ppr = body[title].node.child("w:pPr");
  EXPECT_NEAR(ppr.child("w:framePr").attribute("w:x").as_float() / 20.f, 72.f, 1.f);
  const pugi::xml_node ind = ppr.child("w:ind");
  EXPECT_NEAR((ind.attribute("w:left").as_float() + ind.attribute("w:firstLine").as_float() -
               ind.attribute("w:hanging").as_float()) /
                  20.f,
              38.f, 2.f);
}

// A shaded chunk of code whose output stands half a line below the code (as
// knitr sets it): exact mode keeps one box, and each stretch of lines starts
// at its own baseline, with shaded space as high as the wider step between.
TEST(ExactMode, AShadedListingKeepsItsWiderStepsInOneBox) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  testsupport::PdfBuilder::Page& page = pdf.AddPage();
  page.Text(testsupport::kTimes, 11, 72, 80, "A chunk of code and what it prints.");
  // PDF space: the box spans 98..200 from the top.
  page.Operators("0.95 g 68 592 400 102 re f 0 g");
  const std::vector<std::pair<float, const char*>> lines = {
      {110, "x <- c(1, 2, 3)"}, {122, "print(x)"}, {140, "## [1] 1 2 3"}, {152, "## [1] 1 2 3"},
      {164, "## [1] 1 2 3"},    {182, "mean(x)"},  {194, "## [1] 2"}};
  for (const auto& [top, text] : lines) page.Text(testsupport::kCourier, 10, 72, top, text);
  page.Text(testsupport::kTimes, 11, 72, 230, "Text after the box.");
  pdf.Save(dir / "chunk.pdf");

  const auto parts = testsupport::ReadZip(
      Convert(dir / "chunk.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx, 1));
  pugi::xml_document doc;
  doc.load_string(parts.at("word/document.xml").c_str());
  const auto shaded = doc.select_nodes("//w:body/w:p[w:pPr/w:shd]");
  ASSERT_EQ(shaded.size(), 5u) << "three stretches and the two gaps between them";
  // Readers keep paragraphs in one frame, and their borders in one box,
  // when they share the frame's place and the borders.
  const auto props = [](pugi::xml_node p, const char* child) {
    std::ostringstream s;
    p.child("w:pPr").child(child).print(s, "", pugi::format_raw);
    return s.str();
  };
  const pugi::xml_node first = shaded.first().node();
  float top = first.child("w:pPr").child("w:framePr").attribute("w:y").as_float() / 20.f;
  std::vector<std::pair<float, std::string>> placed;  // first baseline, text
  for (const pugi::xpath_node& n : shaded) {
    const pugi::xml_node p = n.node();
    EXPECT_EQ(props(p, "w:framePr"), props(first, "w:framePr"));
    EXPECT_EQ(props(p, "w:pBdr"), props(first, "w:pBdr"));
    const pugi::xml_node spacing = p.child("w:pPr").child("w:spacing");
    EXPECT_STREQ(spacing.attribute("w:lineRule").value(), "exact");
    const float line = spacing.attribute("w:line").as_float() / 20.f;
    if (!TextOf(p).empty()) placed.emplace_back(top + 0.8f * line, TextOf(p));
    top += line * static_cast<float>(p.select_nodes(".//w:br").size() + 1);
  }
  ASSERT_EQ(placed.size(), 3u);
  const std::pair<float, const char*> expected[] = {{110, "x <- c(1, 2, 3)print(x)"},
                                                    {140, "## [1] 1 2 3## [1] 1 2 3## [1] 1 2 3"},
                                                    {182, "mean(x)## [1] 2"}};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(placed[k].second, expected[k].second);
    EXPECT_NEAR(placed[k].first, expected[k].first, 0.2f) << expected[k].second;
  }
  EXPECT_NEAR(top, 194.f + 0.2f * 12.f, 0.2f) << "the box ends under its last line";

  // RTF: the same paragraphs in one frame, with one set of borders.
  const std::string rtf =
      ReadFile(Convert(dir / "chunk.pdf", dir.path(), PdfToWordConverterBase::kOutputRtf, 1));
  const std::regex para(
      "\\\\pard\\\\plain(\\\\phpg[^ ]*?)\\\\ql(\\\\brdr[^ ]*?\\\\cbpat\\d+)"
      "\\\\sb0\\\\sa0\\\\sl-(\\d+)");
  std::vector<std::smatch> found(std::sregex_iterator(rtf.begin(), rtf.end(), para),
                                 std::sregex_iterator());
  ASSERT_EQ(found.size(), 5u);
  std::vector<int> heights;
  for (const std::smatch& m : found) {
    EXPECT_EQ(m[1], found.front()[1]);
    EXPECT_EQ(m[2], found.front()[2]);
    heights.push_back(std::stoi(m[3]));
  }
  EXPECT_EQ(heights, (std::vector<int>{240, 120, 240, 120, 240}));
}

// Exact mode: a reader sets TeX and other embedded faces in faces of other
// widths. Each line keeps the page's break and its characters are spaced so
// the line ends where the source's did; its baseline stays where it stood.
// A grey outlined code box some makers fill band by band, one band per line,
// the blank line included, with a mark in another face after a line that goes
// on: one shaded listing, no table, and no picture of the blank band.
TEST(RulesAndBoxes, ACodeBoxFilledLineByLineIsOneShadedListing) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  testsupport::PdfBuilder::Page& p = pdf.AddPage();
  p.Text(testsupport::kTimes, 11, 72, 90, "The console greets you like this:");
  const std::vector<std::string> lines = {
      "Linux foo 6.1.0-9-amd64 x86_64",  "",
      "The programs are free software;", "the exact terms for each one are",
      "in /usr/share/doc/*/copyright.",  "",
      "Last login: Mon Dec 14 on tty1",  "foo:~$"};
  for (size_t i = 0; i < lines.size(); ++i) {
    const double top = 110 + 11.0 * static_cast<double>(i);
    p.Operators("0.95 g 66 " + std::to_string(792 - top - 11) + " 480 11 re f");
    if (!lines[i].empty()) p.Text(testsupport::kCourier, 9, 72, top + 8, lines[i]);
  }
  p.Operators("0 G 0.5 w 66 594 480 88 re S");  // the box's outline
  // A mark in another face, set apart at the end of a line: it goes on below.
  p.Text(testsupport::kHelvetica, 9, 256, 110 + 11.0 * 3 + 8, "->");
  p.Text(testsupport::kTimes, 11, 72, 230, "Now you are in the shell.");
  pdf.Save(dir / "console.pdf");

  TempDir out;
  pugi::xml_document doc;
  doc.load_string(DocumentXml(dir / "console.pdf", out.path()).c_str());
  EXPECT_EQ(doc.select_nodes("//w:drawing").size(), 0u);
  EXPECT_EQ(doc.select_nodes("//w:tbl").size(), 0u);
  std::vector<pugi::xml_node> code;
  for (const BodyItem& item : Body(doc))
    if (item.style == "Code") code.push_back(item.node);
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(code[0].select_nodes(".//w:br").size(), lines.size() - 1);
  EXPECT_STREQ(code[0].child("w:pPr").child("w:shd").attribute("w:fill").value(), "F2F2F2");
}

TEST(ExactMode, LinesKeepTheirBreaksWidthsAndBaselines) {
  TempDir dir;
  testsupport::PdfBuilder pdf;
  // Every character of these faces is 5 pt wide at 10 pt.
  const std::string tex = pdf.AddFont("CMR10", {}, 34);
  const std::string other = pdf.AddFont("QzxPlain", {}, 34);
  testsupport::PdfBuilder::Page& page = pdf.AddPage();
  page.Text(tex.c_str(), 10, 72, 100, "iiii iiii iiii iiii");
  page.Text(tex.c_str(), 10, 72, 112, "mmmm mmmm mmmm mm-");
  page.Text(tex.c_str(), 10, 72, 124, "mm iiii.");
  page.Text(other.c_str(), 10, 72, 200, "iiii iiii iiii iiii");
  page.Text(other.c_str(), 10, 72, 212, "mmmm mmmm mmmm.");
  // A listing whose output stands half a line apart from its input.
  page.Text(testsupport::kCourier, 10, 72, 300, "R> x <- 1:3");
  page.Text(testsupport::kCourier, 10, 72, 312, "R> x");
  page.Text(testsupport::kCourier, 10, 72, 330, "[1] 1 2 3");
  page.Text(testsupport::kCourier, 10, 72, 342, "R> y");
  // Typewriter words in running text keep their own pitch (5 pt here, 6 pt
  // in the reader's face); the line's other characters take up the rest.
  const std::string typewriter = pdf.AddFont("CMTT10", {}, 33);
  page.Text(tex.c_str(), 10, 72, 450, "iiii ")
      .Text(typewriter.c_str(), 10, 97, 450, "code")
      .Text(tex.c_str(), 10, 117, 450, " iiii iiii.");
  // A list item: its marker hangs left of its lines.
  page.Text(tex.c_str(), 10, 72, 400, "A.");
  page.Text(tex.c_str(), 10, 90, 400, "iiii iiii iiii iiii");
  page.Text(tex.c_str(), 10, 90, 412, "iiii iiii.");
  pdf.Save(dir / "widths.pdf");

  const auto parts = testsupport::ReadZip(
      Convert(dir / "widths.pdf", dir.path(), PdfToWordConverterBase::kOutputDocx, 1));
  pugi::xml_document doc;
  doc.load_string(parts.at("word/document.xml").c_str());
  const auto body = Body(doc);
  const int at = Find(body, "iiii iiii iiii iiiimmmm");
  ASSERT_GE(at, 0);
  const pugi::xml_node para = body[at].node;
  // Lines as the reader gets them: text between breaks, with each
  // character's spacing (twentieths of a point).
  std::vector<std::string> lines(1);
  std::vector<std::vector<int>> spacing(1);
  for (pugi::xml_node r : para.children("w:r"))
    for (pugi::xml_node n : r.children()) {
      if (std::string(n.name()) == "w:br") {
        lines.emplace_back();
        spacing.emplace_back();
      } else if (std::string(n.name()) == "w:t") {
        lines.back() += n.text().get();
        spacing.back().insert(spacing.back().end(), std::strlen(n.text().get()),
                              r.child("w:rPr").child("w:spacing").attribute("w:val").as_int());
      }
    }
  ASSERT_EQ(lines,
            (std::vector<std::string>{"iiii iiii iiii iiii", "mmmm mmmm mmmm mm-", "mm iiii."}));
  // Times widths (thousandths of an em) of the characters used.
  const std::map<char, int> times = {{'i', 278}, {'m', 778}, {' ', 250}, {'-', 333}, {'.', 250}};
  for (size_t l = 0; l < lines.size(); ++l) {
    SCOPED_TRACE(lines[l]);
    // The last character's own width ends the line, its spacing does not.
    float end = 0;
    for (size_t k = 0; k < lines[l].size(); ++k)
      end += times.at(lines[l][k]) / 100.f + (k + 1 < lines[l].size() ? spacing[l][k] / 20.f : 0);
    EXPECT_NEAR(end, 5.f * lines[l].size(), 0.1f);
  }
  const pugi::xml_node ppr = para.child("w:pPr");
  EXPECT_STREQ(ppr.child("w:jc").attribute("w:val").value(), "left");
  const float line = ppr.child("w:spacing").attribute("w:line").as_float() / 20.f;
  EXPECT_NEAR(line, 12.f, 0.1f);
  EXPECT_STREQ(ppr.child("w:spacing").attribute("w:lineRule").value(), "exact");
  // Readers put the baseline of a line of exact height four fifths down it.
  EXPECT_NEAR(ppr.child("w:framePr").attribute("w:y").as_float() / 20.f + 0.8f * line, 100.f, 0.2f);

  // RTF: the same lines, left aligned, with the same spacing.
  std::set<int> docxSpacing;
  for (const std::vector<int>& each : spacing) docxSpacing.insert(each.begin(), each.end());
  docxSpacing.erase(0);
  const std::string rtf =
      ReadFile(Convert(dir / "widths.pdf", dir.path(), PdfToWordConverterBase::kOutputRtf, 1));
  // The first paragraph with spacing: the CMR10 one (the listing's and the
  // unknown face's have none).
  const size_t from = rtf.rfind("\\pard", rtf.find("\\expndtw"));
  const std::string rtfPara = rtf.substr(from, rtf.find("\\par\n", from) - from);
  EXPECT_NE(rtfPara.find("\\ql"), std::string::npos);
  std::set<int> rtfSpacing;
  const std::regex expand("\\\\expndtw(-?\\d+)");
  for (auto m = std::sregex_iterator(rtfPara.begin(), rtfPara.end(), expand);
       m != std::sregex_iterator(); ++m)
    rtfSpacing.insert(std::stoi((*m)[1]));
  EXPECT_EQ(rtfSpacing, docxSpacing);
  size_t breaks = 0;
  for (size_t at = rtfPara.find("\\line "); at != std::string::npos;
       at = rtfPara.find("\\line ", at + 1))
    ++breaks;
  EXPECT_EQ(breaks, 2u) << rtfPara;

  const int mixed = Find(body, "iiii code iiii iiii.");
  ASSERT_GE(mixed, 0);
  float end = 0, last = 0;  // the last character's spacing moves no ink
  std::string text;
  for (pugi::xml_node r : body[mixed].node.children("w:r")) {
    const std::string t = r.child("w:t").text().get();
    const float each = r.child("w:rPr").child("w:spacing").attribute("w:val").as_float() / 20.f;
    const bool mono =
        std::string(r.child("w:rPr").child("w:rFonts").attribute("w:ascii").value()) ==
        "Courier New";
    if (mono) {
      EXPECT_NEAR(each, -1.f, 0.01f) << t;  // 5 pt a character, the source's pitch
    }
    for (char c : t) end += (mono ? 6.f : c == 'i' ? 2.78f : 2.5f) + each;
    last = each;
    text += t;
  }
  ASSERT_EQ(text, "iiii code iiii iiii.");
  EXPECT_NEAR(end - last, 5.f * 20, 0.3f) << "the line ends where the source's did";

  // A face whose widths are not known keeps the reader's widths.
  const int plain = Find(body, "iiii iiii iiii iiiimmmm mmmm mmmm.");
  ASSERT_GE(plain, 0);
  EXPECT_FALSE(body[plain].node.select_node(".//w:rPr/w:spacing"));
  EXPECT_EQ(body[plain].node.select_nodes(".//w:br").size(), 1u);

  // Each evenly stepped part of the listing is placed at its own first
  // baseline, so the wider gap stays where the page has it.
  for (const auto& [text, baseline] :
       {std::pair<const char*, float>{"R> x <- 1:3R> x", 300.f}, {"[1] 1 2 3R> y", 330.f}}) {
    SCOPED_TRACE(text);
    const int part = Find(body, text);
    ASSERT_GE(part, 0);
    const pugi::xml_node partPr = body[part].node.child("w:pPr");
    EXPECT_NEAR(partPr.child("w:framePr").attribute("w:y").as_float() / 20.f +
                    0.8f * partPr.child("w:spacing").attribute("w:line").as_float() / 20.f,
                baseline, 0.2f);
  }

  // The marker stands at its place, a tab takes the text to the hanging
  // indent, and every line of the item starts there.
  const int item = Find(body, "iiii iiii iiii iiiiiiii iiii.");
  ASSERT_GE(item, 0);
  const pugi::xml_node itemPr = body[item].node.child("w:pPr");
  const float x = itemPr.child("w:framePr").attribute("w:x").as_float() / 20.f;
  const float left = itemPr.child("w:ind").attribute("w:left").as_float() / 20.f;
  const float hanging = itemPr.child("w:ind").attribute("w:hanging").as_float() / 20.f;
  EXPECT_NEAR(x + left - hanging, 72.f, 0.5f);
  EXPECT_NEAR(x + left, 90.f, 0.5f);
  EXPECT_EQ(body[item].node.select_nodes(".//w:tab").size(), 1u);
  EXPECT_TRUE(body[item].node.select_node(".//w:rPr/w:spacing"));
}

}  // namespace
