#include "PdfBuilder.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace marrowkit {
namespace {

using Object = QPDFObjectHandle;

// Copies the file into the stream at write time, so large JPEGs are never
// held in memory; its bytes go in unchanged.
void CopyFileInto(const std::string& path, std::uint64_t expectedSize, Pipeline* pipeline) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    throw std::runtime_error("cannot reopen " + path + ": " + std::strerror(errno));
  unsigned char buffer[1 << 16];
  std::uint64_t total = 0;
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    pipeline->write(buffer, n);
    total += n;
  }
  std::fclose(file);
  if (total != expectedSize) throw std::runtime_error(path + " changed while the PDF was written");
  pipeline->finish();
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  // Trim trailing zeros: "612.0000" -> "612".
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

Object MakeImage(QPDF& pdf, const PdfImage& image) {
  Object dict = Object::newDictionary();
  dict.replaceKey("/Type", Object::newName("/XObject"));
  dict.replaceKey("/Subtype", Object::newName("/Image"));
  dict.replaceKey("/Width", Object::newInteger(image.width));
  dict.replaceKey("/Height", Object::newInteger(image.height));
  if (image.filter != "/JPXDecode")
    dict.replaceKey("/BitsPerComponent", Object::newInteger(image.bitsPerComponent));
  if (!image.colorSpace.empty()) dict.replaceKey("/ColorSpace", Object::parse(image.colorSpace));
  if (!image.decode.empty()) dict.replaceKey("/Decode", Object::parse(image.decode));
  if (image.softMask) dict.replaceKey("/SMask", MakeImage(pdf, *image.softMask));
  Object stream = Object::newStream(&pdf);
  stream.replaceDict(dict);
  const Object filter = Object::newName(image.filter);
  const Object parms =
      image.decodeParms.empty() ? Object::newNull() : Object::parse(image.decodeParms);
  if (!image.dataFile.empty()) {
    const std::string path = image.dataFile;
    const std::uint64_t size = image.dataFileSize;
    stream.replaceStreamData([path, size](Pipeline* p) { CopyFileInto(path, size, p); }, filter,
                             parms);
  } else {
    stream.replaceStreamData(image.data, filter, parms);
  }
  return stream;
}

}  // namespace

void WriteImagePdf(const std::vector<PdfImage>& images, std::FILE* out) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper pages(pdf);
  for (const PdfImage& image : images) {
    const std::string w = Number(image.width * 72.0 / image.xres);
    const std::string h = Number(image.height * 72.0 / image.yres);
    Object xobjects = Object::newDictionary();
    xobjects.replaceKey("/Im0", MakeImage(pdf, image));
    Object resources = Object::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    Object page = Object::newDictionary();
    page.replaceKey("/Type", Object::newName("/Page"));
    page.replaceKey("/MediaBox", Object::parse("[0 0 " + w + " " + h + "]"));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents",
                    Object::newStream(&pdf, "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q"));
    pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
  }
  QPDFWriter writer(pdf);
  writer.setOutputFile("images.pdf", out, false);
  // Image streams go out exactly as prepared: no decoding, no recompression.
  writer.setDecodeLevel(qpdf_dl_none);
  writer.setCompressStreams(true);
  writer.write();
}

}  // namespace marrowkit
