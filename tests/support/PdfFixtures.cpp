#include "PdfFixtures.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

using Object = QPDFObjectHandle;

Object ImageStream(QPDF& pdf, const TestImage& image) {
  Object dict = Object::parse("<< /Type /XObject /Subtype /Image /BitsPerComponent 8 >>");
  dict.replaceKey("/Width", Object::newInteger(image.width));
  dict.replaceKey("/Height", Object::newInteger(image.height));
  dict.replaceKey("/ColorSpace",
                  Object::newName(image.components == 1 ? "/DeviceGray" : "/DeviceRGB"));
  if (!image.alpha.empty()) {
    TestImage mask{image.width, image.height, 1, image.alpha, {}};
    dict.replaceKey("/SMask", ImageStream(pdf, mask));
  }
  Object stream = Object::newStream(&pdf);
  stream.replaceDict(dict);
  stream.replaceStreamData(std::string(image.pixels.begin(), image.pixels.end()), Object::newNull(),
                           Object::newNull());
  return stream;
}

std::string DrawImages(const std::vector<int>& indices) {
  std::ostringstream draw;
  double x = 72;
  for (int i : indices) {
    draw << "q 100 0 0 100 " << x << " 400 cm /Im" << i << " Do Q\n";
    x += 120;
  }
  return draw.str();
}

}  // namespace

TestImage Pattern(int width, int height, int components, int seed) {
  TestImage image{width, height, components, {}, {}};
  image.pixels.resize(std::size_t(width) * height * components);
  std::size_t i = 0;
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
  QPDF pdf;
  pdf.emptyPDF();
  Object font = pdf.makeIndirectObject(
      Object::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  std::vector<Object> streams;
  for (const TestImage& image : images) streams.push_back(ImageStream(pdf, image));
  QPDFPageDocumentHelper helper(pdf);
  for (const PageContent& entry : pages) {
    Object xobjects = Object::newDictionary();
    for (int i : entry.images) xobjects.replaceKey("/Im" + std::to_string(i), streams.at(i));
    std::string content;
    if (!entry.text.empty()) content += "BT /F1 14 Tf 72 700 Td (" + entry.text + ") Tj ET\n";
    Object resources = Object::newDictionary();
    Object fonts = Object::newDictionary();
    fonts.replaceKey("/F1", font);
    resources.replaceKey("/Font", fonts);
    if (entry.imagesInForm) {
      Object formDict = Object::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] >>");
      Object formResources = Object::newDictionary();
      formResources.replaceKey("/XObject", xobjects);
      formDict.replaceKey("/Resources", formResources);
      Object form = Object::newStream(&pdf, DrawImages(entry.images));
      form.replaceDict(formDict);
      Object outer = Object::newDictionary();
      outer.replaceKey("/Fm0", form);
      resources.replaceKey("/XObject", outer);
      content += "/Fm0 Do\n";
    } else {
      resources.replaceKey("/XObject", xobjects);
      content += DrawImages(entry.images);
    }
    Object page = Object::newDictionary();
    page.replaceKey("/Type", Object::newName("/Page"));
    page.replaceKey("/MediaBox", Object::parse("[0 0 " + std::to_string(width) + " " +
                                               std::to_string(height) + "]"));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", Object::newStream(&pdf, content));
    helper.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
  }
  QPDFWriter writer(pdf, path.c_str());
  writer.setStaticID(true);
  writer.write();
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
