/*
 * PdfBuilder writes the PDF fixtures for the Word conversion tests, and RtfText turns RTF output
 * into plain text so the tests can compare it. WriteStructureDocument puts a different layout
 * feature on each of its four pages, and WriteTextDocument repeats one plain page layout as many
 * times as asked. In these calls the y values grow from the heading downwards, with the page
 * header at 40 and the page number at 760.
 */
#include "Fixtures.h"

#include <stdexcept>

#include "PdfBuilder.h"

namespace wordtest {
using namespace testsupport;

namespace {

// The same title at the top and the page number near the bottom of each page, at identical
// positions on every page.
void HeaderFooter(PdfBuilder::Page& page, int number) {
  page.Text(kHelvetica, 9, 72, 40, "Texavo Test Document");
  page.Text(kHelvetica, 9, 290, 760, "Page " + std::to_string(number));
}

}  // namespace

// Page 1 has headings, a justified paragraph with a hyphenated line break and a superscript,
// bullet and numbered lists, a ruled table with a merged cell, and an image with a caption; page 2
// has two text columns and a table without rules; page 3 has CJK text; page 4 is turned.
void WriteStructureDocument(const std::string& path) {
  PdfBuilder pdf;
  // The image is added to the document once and placed on page 1 by the index returned here.
  const int image = pdf.AddImage(40, 30, Pattern(40, 30));

  PdfBuilder::Page& p1 = pdf.AddPage();
  HeaderFooter(p1, 1);
  p1.Text(kHelveticaBold, 24, 210, 90, "Quarterly Report");
  p1.Text(kHelveticaBold, 16, 72, 130, "Introduction");
  // Lines as a justified paragraph sets them: each ends near the right edge.
  p1.Text(kTimes, 11, 72, 155,
          "This report describes the results of the quarter and the plans for the following two "
          "quarters");
  p1.Text(kTimes, 11, 72, 169,
          "period in some detail. Figures were collected from every region and checked by conver-");
  p1.TextWithSuperscript(
      kTimes, 11, 72, 183,
      "sion specialists before the publication date; the notes explain why E = mc", "2",
      " holds here.");
  // The marker sits at x 72 and the item text at x 90; the numbered list below uses the same two
  // columns.
  p1.Text(kHelvetica, 11, 72, 215, "\xE2\x80\xA2")
      .Text(kHelvetica, 11, 90, 215, "First bullet item");
  p1.Text(kHelvetica, 11, 72, 230, "\xE2\x80\xA2")
      .Text(kHelvetica, 11, 90, 230, "Second bullet item");
  p1.Text(kHelvetica, 11, 72, 245, "\xE2\x80\xA2")
      .Text(kHelvetica, 11, 90, 245, "Third bullet item");
  p1.Text(kHelvetica, 11, 72, 275, "1.").Text(kHelvetica, 11, 90, 275, "Collect the data");
  p1.Text(kHelvetica, 11, 72, 290, "2.").Text(kHelvetica, 11, 90, 290, "Check the totals");
  p1.Text(kHelvetica, 11, 72, 305, "3.").Text(kHelvetica, 11, 90, 305, "Publish the report");
  // Ruled table: rows at 330..410, columns at 72, 200, 330, 460; the first
  // row's second and third cells are one ("Sales").
  for (double y : {330.0, 350.0, 370.0, 390.0, 410.0}) p1.Line(72, y, 460, y);
  // The outer lines and the line at 200 run the full height, while the line at 330 starts at 350,
  // so the first row has no divider between its second and third cells.
  for (double x : {72.0, 200.0, 460.0}) p1.Line(x, 330, x, 410);
  p1.Line(330, 350, 330, 410);
  const char* cells[4][3] = {{"Region", "Sales", nullptr},
                             {"Area", "Q1", "Q2"},
                             {"North", "120", "135"},
                             {"South", "98", "101"}};
  // Text starts 6 points right of each column line; the baselines 344 + 20r give 344, 364, 384 and
  // 404, each 14 points below its row's top rule.
  const double xs[3] = {78, 206, 336};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (cells[r][c]) p1.Text(kHelvetica, 10, xs[c], 344 + 20 * r, cells[r][c]);
  p1.Image(image, 72, 430, 200, 150);
  p1.Text(kTimes, 11, 72, 610, "The image above shows the regional trend.");

  PdfBuilder::Page& p2 = pdf.AddPage();
  HeaderFooter(p2, 2);
  p2.Text(kHelveticaBold, 16, 72, 90, "Regional Details");
  // Both columns share the baselines 120 + 13i, so the lines stand side by side at x 72 and x 330.
  const char* left[] = {"Northern offices reported strong", "demand for the new services and",
                        "expect the trend to continue into", "the next quarter as well."};
  const char* right[] = {"Southern offices saw a slower", "start but caught up during the",
                         "final weeks with several large", "orders from returning clients."};
  for (int i = 0; i < 4; ++i) {
    p2.Text(kTimes, 10, 72, 120 + 13 * i, left[i]);
    p2.Text(kTimes, 10, 330, 120 + 13 * i, right[i]);
  }
  // Without any rules: columns at x 72, 222 and 372, rows at y 220, 236, 252 and 268.
  const char* rows[4][3] = {{"Item", "Count", "Price"},
                            {"Apples", "12", "3.50"},
                            {"Pears", "7", "4.10"},
                            {"Plums", "30", "2.20"}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) p2.Text(kHelvetica, 10, 72 + 150 * c, 220 + 16 * r, rows[r][c]);

  PdfBuilder::Page& p3 = pdf.AddPage();
  HeaderFooter(p3, 3);
  p3.Text(
      kCjk, 12, 72, 100,
      "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\x9C\xAC\xE6\xB5\x8B\xE8\xAF\x95\xE4\xB8\x80"
      "\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE5\x85\xAD\xE4\xB8\x83\xE5\x85\xAB"
      "\xE4\xB9\x9D\xE5\x8D\x81\xE5\xA4\xA9\xE5\x9C\xB0");  // 中文文本测试一二三四五六七八九十天地
  p3.Text(kCjk, 12, 72, 116, "\xE7\xAC\xAC\xE4\xBA\x8C\xE8\xA1\x8C");  // 第二行

  // Page 4 passes 90 along with its 612 by 792 size, draws its text with TurnedText and has no
  // header or footer.
  PdfBuilder::Page& p4 = pdf.AddPage(612, 792, 90);
  p4.TurnedText(kHelveticaBold, 16, 100, 72, "Rotated page heading");
  p4.TurnedText(kTimes, 11, 130, 72, "Text on a page that is shown turned.");
  pdf.Save(path);
}

// Each page holds a heading and 40 lines spaced 15 points apart, from y 110 to y 695; with pages
// of zero or less the document is saved without pages.
void WriteTextDocument(const std::string& path, int pages) {
  PdfBuilder pdf;
  for (int n = 1; n <= pages; ++n) {
    PdfBuilder::Page& page = pdf.AddPage();
    page.Text(kHelveticaBold, 14, 72, 80, "Section " + std::to_string(n));
    for (int line = 0; line < 40; ++line)
      page.Text(kTimes, 11, 72, 110 + 15 * line,
                "Line " + std::to_string(line) + " of page " + std::to_string(n) +
                    " carries ordinary words for the paragraph builder.");
  }
  pdf.Save(path);
}

// A single pass over the RTF: depth counts open braces, and skipDepth records the depth of the
// first group that opens with \*, \fonttbl, \colortbl, \stylesheet, \pict or \info; nothing is
// output until the brace that closes that group, and nested skip groups do not move the mark.
std::string RtfText(const std::string& rtf) {
  std::string out;
  int skipDepth = -1, depth = 0;
  for (size_t i = 0; i < rtf.size();) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
      if (rtf.compare(i, 3, "{\\*") == 0 || rtf.compare(i, 9, "{\\fonttbl") == 0 ||
          rtf.compare(i, 10, "{\\colortbl") == 0 || rtf.compare(i, 12, "{\\stylesheet") == 0 ||
          rtf.compare(i, 5, "{\\pict") == 0 || rtf.compare(i, 6, "{\\info") == 0)
        if (skipDepth < 0) skipDepth = depth;
      ++i;
      continue;
    }
    if (c == '}') {
      if (depth == skipDepth) skipDepth = -1;
      --depth;
      ++i;
      continue;
    }
    if (c == '\\') {
      const char next = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
      // An escaped backslash or brace is a literal character.
      if (next == '\\' || next == '{' || next == '}') {
        if (skipDepth < 0) out += next;
        i += 2;
        continue;
      }
      // A control word is its run of letters, then an optional numeric argument that may start
      // with '-', then at most one space used as a delimiter.
      size_t j = i + 1;
      while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
      const std::string word = rtf.substr(i + 1, j - i - 1);
      size_t k = j;
      if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
        ++k;
        while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
      }
      const std::string arg = rtf.substr(j, k - j);
      if (k < rtf.size() && rtf[k] == ' ') ++k;
      if (skipDepth < 0) {
        // Paragraph, cell, row and page breaks become newlines and \tab becomes a tab; every other
        // control word yields nothing.
        if (word == "par" || word == "cell" || word == "row" || word == "page") out += '\n';
        if (word == "tab") out += '\t';
        if (word == "u") {
          long v = std::stol(arg);
          if (v < 0) v += 65536;
          // Code points of the basic plane only (the fixtures need no more).
          const auto cp = static_cast<unsigned>(v);
          if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
          } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
          }
          if (k < rtf.size() && rtf[k] == '?') ++k;
        }
      }
      i = k;
      continue;
    }
    // Raw line breaks in the RTF source are not text, so they are dropped.
    if (c != '\n' && c != '\r' && skipDepth < 0) out += c;
    ++i;
  }
  return out;
}

}  // namespace wordtest
