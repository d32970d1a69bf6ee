/*
 * Makes and scores OCR test fixtures. WriteTextPage lays text lines on a PdfBuilder page, and
 * WriteScan has pdftoppm (started through Run) draw page 1 of that PDF as a gray PNG, then wraps
 * the pixels as the only picture of a new page, with an optional real-text footer. Words and
 * WordF1 turn expected and recognised text into word lists and score them against each other.
 * Shell and Quote build and run command lines and capture their output.
 */
#include "ScanFixtures.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "ImageFiles.h"
#include "PdfBuilder.h"

namespace ocrtest {

const std::vector<std::string> kEnglishLines = {
    "Annual Report of the Harbour Museum",
    "The museum opened its new gallery of maritime history in the spring.",
    "Visitors can follow the story of the old port from the first wooden",
    "piers to the container terminal that handles ships from every ocean.",
    "More than forty thousand people came in the first three months, and",
    "school classes booked guided tours on almost every weekday morning.",
    "The restoration of the lighthouse lens was finished in October after",
    "two years of careful work by volunteers and the conservation team.",
    "Next year the board plans an exhibition about fishing villages along",
    "the northern coast, with photographs, nets, boats and recorded voices.",
};

const std::vector<std::string> kChineseLines = {
    "海港博物馆年度报告",
    "博物馆在春天开放了新的海事历史展厅。",
    "参观者可以了解老港口的故事，从最早的木制码头",
    "到今天接待来自各大洋船只的集装箱码头。",
    "开放后的三个月里，有四万多人前来参观，",
    "学校几乎每个工作日上午都预约了导览。",
    "灯塔透镜的修复工作在十月完成，",
    "志愿者和保护团队为此细心工作了两年。",
};

void WriteTextPage(const std::string& path, const std::vector<std::string>& lines, const char* font,
                   double size) {
  testsupport::PdfBuilder pdf;
  auto& page = pdf.AddPage();
  // Baselines start 72 points down and step by size * 1.6, so 12 pt text gets 19.2 points between
  // lines.
  double top = 72;
  for (const std::string& line : lines) {
    page.Text(font, size, 72, top, line);
    top += size * 1.6;
  }
  pdf.Save(path);
}

namespace {

void Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // execvp needs a null-terminated array; the char pointers stay valid because argv outlives the
  // child's exec call.
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that cannot start exits with 127, and one killed by a signal fails WIFEXITED, so both
  // cases throw.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
}

}  // namespace

void WriteScan(const std::string& textPdf, const std::string& scanPdf, int dpi,
               const std::string& footer) {
  // With -singlefile, pdftoppm writes exactly prefix + ".png", which is read and then unlinked.
  const std::string prefix = scanPdf + ".render";
  Run({"pdftoppm", "-r", std::to_string(dpi), "-gray", "-png", "-singlefile", "-f", "1", "-l", "1",
       textPdf, prefix});
  const testsupport::PngPixels png = testsupport::ReadPng(prefix + ".png");
  ::unlink((prefix + ".png").c_str());
  testsupport::TestImage image;
  image.width = png.width;
  image.height = png.height;
  image.components = png.channels;
  if (png.channels != 1 && png.channels != 3) throw std::runtime_error("unexpected render");
  image.pixels = png.samples;
  testsupport::PdfBuilder pdf;
  const int index = pdf.AddImage(image);
  // Pixels are turned back into points so the page keeps the rendered size: 2550 pixels at 300 dpi
  // give 612 points.
  const double w = png.width * 72.0 / dpi, h = png.height * 72.0 / dpi;
  auto& page = pdf.AddPage(w, h);
  if (footer.empty()) {
    page.Image(index, 0, 0, w, h);
  } else {
    // Y grows downward, as in WriteTextPage, so the picture fills the top 70 % and the footer sits
    // 60 points above the bottom edge.
    page.Image(index, 0, 0, w * 0.7, h * 0.7);
    page.Text(testsupport::kHelvetica, 11, 72, h - 60, footer);
  }
  pdf.Save(scanPdf);
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.back()))) word.pop_back();
    std::size_t start = 0;
    while (start < word.size() && std::ispunct(static_cast<unsigned char>(word[start]))) ++start;
    if (start < word.size()) words.push_back(word.substr(start));
    word.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The UTF-8 lead byte gives the sequence length; a stray continuation byte counts as one byte.
    const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // Any pending word ends here, so "博物馆" gives three words and "ab博" gives "ab" and "博".
    if (len == 3 && c >= 0xE3) {  // CJK and its punctuation: one word each, marks dropped
      flush();
      const std::string ch = text.substr(i, 3);
      if (ch != "，" && ch != "。" && ch != "、" && ch != "：" && ch != "；") words.push_back(ch);
    } else if (std::isspace(c)) {
      flush();
    } else {
      // Only single-byte characters are lower-cased; multibyte letters are kept as they are.
      word += static_cast<char>(len == 1 ? std::tolower(c) : c);
      if (len > 1) word += text.substr(i + 1, len - 1);
    }
    i += len;
  }
  flush();
  return words;
}

double WordF1(const std::vector<std::string>& expected, const std::vector<std::string>& found) {
  std::map<std::string, int> want;
  // Counts keep repeats: a word expected twice but found three times scores two hits.
  for (const std::string& w : expected) ++want[w];
  int hits = 0;
  for (const std::string& w : found)
    if (auto it = want.find(w); it != want.end() && it->second > 0) --it->second, ++hits;
  // Returning 0 when either list is empty avoids a division by zero.
  if (expected.empty() || found.empty()) return 0;
  const double precision = double(hits) / found.size(), recall = double(hits) / expected.size();
  // Example: 8 hits, 10 found and 8 expected give precision 0.8, recall 1 and F1 = 1.6 / 1.8 ≈
  // 0.889.
  return hits == 0 ? 0 : 2 * precision * recall / (precision + recall);
}

std::pair<int, std::string> Shell(const std::string& command) {
  std::string out;
  // Appending 2>&1 sends stderr into the same pipe as stdout.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, out};
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  // The code is -1 when the command did not exit normally.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string Quote(const std::string& path) { return "'" + path + "'"; }

}  // namespace ocrtest
