/*
 * Makes the PDF fixtures: deterministic pixel and alpha data, pages of text and images drawn
 * through PdfBuilder, copies encrypted with qpdf, and damaged copies made by cutting a file short
 * or shifting its cross-reference offsets. ReadAll and WriteAll carry the raw bytes for the damage
 * functions.
 */
#include "PdfFixtures.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace testsupport {

TestImage Pattern(int width, int height, int components, int seed) {
  TestImage image{width, height, components, {}, {}};
  image.pixels.resize(std::size_t(width) * height * components);
  std::size_t i = 0;
  // Each channel has its own weights, so channels differ: at x 1, y 0, seed 0, channel 0 is 3 and
  // channel 1 is 4; & 0xFF wraps larger sums.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c)
        image.pixels[i++] =
            static_cast<std::uint8_t>((x * (c + 3) + y * (7 - c) + seed * 31) & 0xFF);
  return image;
}

std::vector<std::uint8_t> AlphaRamp(int width, int height) {
  std::vector<std::uint8_t> alpha(std::size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      alpha[std::size_t(y) * width + x] =
          static_cast<std::uint8_t>((x * 255) / std::max(1, width - 1));
  return alpha;
}

void WritePdf(const std::string& path, const std::vector<PageContent>& pages,
              const std::vector<TestImage>& images, double width, double height) {
  PdfBuilder pdf;
  // Added in order, so an index in PageContent equals the builder's image index.
  for (const TestImage& image : images) pdf.AddImage(image);
  for (const PageContent& entry : pages) {
    PdfBuilder::Page& page = pdf.AddPage(width, height);
    // Top is height - 700, which Text flips back to a baseline 700 points above the bottom
    // whatever the page height.
    if (!entry.text.empty()) page.Text(kHelvetica, 14, 72, height - 700, entry.text);
    // Only the images go inside the form; the text stays in the page's own content.
    if (entry.imagesInForm) page.BeginForm();
    double x = 72;
    for (int i : entry.images) {
      // Top height - 500 with height 100 puts each image's lower edge 400 points up; images start
      // at x 72, 192, 312 and so on.
      page.Image(i, x, height - 500, 100, 100);
      x += 120;
    }
    if (entry.imagesInForm) page.EndForm();
  }
  pdf.Save(path);
}

void WriteTextPdf(const std::string& path, int pages) {
  std::vector<PageContent> contents;
  for (int i = 1; i <= pages; ++i)
    contents.push_back({"Page " + std::to_string(i) + " quick brown fox", {}, false});
  WritePdf(path, contents);
}

void Encrypt(const std::string& in, const std::string& out, const std::string& user,
             const std::string& owner, bool allowCopy) {
  QPDF pdf;
  pdf.processFile(in.c_str());
  QPDFWriter writer(pdf, out.c_str());
  // AES-256 (R6): allowCopy sets the extraction permission, the other permissions are granted with
  // full-quality printing, and the metadata is encrypted too.
  writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), true, allowCopy, true, true, true,
                                   true, qpdf_r3p_full, true);
  writer.write();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  if (!out) throw std::runtime_error("cannot write " + path);
}

void Truncate(const std::string& in, const std::string& out, double fraction) {
  const std::string data = ReadAll(in);
  // The length is truncated, so fraction 0.5 of a 1001-byte file keeps 500 bytes.
  WriteAll(out, data.substr(0, static_cast<std::size_t>(data.size() * fraction)));
}

void BreakXref(const std::string& in, const std::string& out) {
  std::string data = ReadAll(in);
  const auto xref = data.rfind("\nxref");
  if (xref == std::string::npos) throw std::runtime_error("no xref table in " + in);
  // Entries are "nnnnnnnnnn ggggg n \n": point every offset 3 bytes too far.
  for (auto pos = data.find(" n", xref); pos != std::string::npos; pos = data.find(" n", pos + 2)) {
    if (pos < 16) continue;
    const std::size_t start = pos - 16;
    long offset = std::stol(data.substr(start, 10));
    char digits[24];
    std::snprintf(digits, sizeof digits, "%010ld", offset + 3);
    data.replace(start, 10, std::string(digits).substr(0, 10));
  }
  WriteAll(out, data);
}

}  // namespace testsupport
