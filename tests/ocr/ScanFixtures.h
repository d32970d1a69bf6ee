#pragma once
// Scanned pages made by the tests: a text page written with PdfBuilder,
// rendered to a 300 dpi gray image by an independent renderer (pdftoppm) and
// wrapped in a PDF as one picture, the way a scanner delivers it.
#include <string>
#include <utility>
#include <vector>

namespace ocrtest {

// Paragraphs of English text in Times, set as lines on one page.
extern const std::vector<std::string> kEnglishLines;
// Lines of Simplified Chinese text in a CJK font.
extern const std::vector<std::string> kChineseLines;

// Writes a text page of lines (font "F3" Times, or "F5" CJK) at size.
void WriteTextPage(const std::string& path, const std::vector<std::string>& lines, const char* font,
                   double size);

// Renders page 1 of textPdf at dpi into a gray picture that fills a page of
// scanPdf. When footer is set, it is added below the picture as real text
// and the picture covers only the top 70 % of the page.
void WriteScan(const std::string& textPdf, const std::string& scanPdf, int dpi = 300,
               const std::string& footer = "");

// Exit code and output (stdout and stderr) of a shell command line made of
// fixed words and test-made paths.
std::pair<int, std::string> Shell(const std::string& command);
// path in single quotes for such a command line.
std::string Quote(const std::string& path);

std::string JoinLines(const std::vector<std::string>& lines);

// Words of text: split at blanks, lower case, punctuation at the ends
// removed. CJK text gives one word per character.
std::vector<std::string> Words(const std::string& text);
// Word F1 of found against expected, counting repeated words.
double WordF1(const std::vector<std::string>& expected, const std::vector<std::string>& found);

}  // namespace ocrtest
