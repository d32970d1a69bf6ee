/*
 * Builds a qpdf document in memory with one page per PdfImage and writes it to a stream. Each
 * page's MediaBox is the image's pixel size converted to points at its resolution, and a content
 * stream paints the image over the whole page. MakeImage turns a PdfImage into an image XObject
 * stream, with any soft mask as a nested image. Images backed by a file get a write-time callback
 * that reads the file through one scratch buffer shared by all of them.
 */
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
// held in memory together; its bytes go in unchanged. The whole file goes
// to the pipeline in one write (qpdf buffers each stream, and one write lets
// it size that buffer once), through a scratch buffer shared by all images.
void CopyFileInto(const std::string& path, std::uint64_t expectedSize,
                  std::vector<unsigned char>& scratch, Pipeline* pipeline) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    throw std::runtime_error("cannot reopen " + path + ": " + std::strerror(errno));
  // One byte more than expected is requested, so a file that grew since it was read gives n above
  // expectedSize and is caught, like one that shrank.
  scratch.resize(expectedSize + 1);
  const std::size_t n = std::fread(scratch.data(), 1, scratch.size(), file);
  std::fclose(file);
  if (n != expectedSize) throw std::runtime_error(path + " changed while the PDF was written");
  pipeline->write(scratch.data(), n);
  pipeline->finish();
}

// Prints with four decimals and trims zeros, so 612.5 becomes "612.5000" and then "612.5".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  // Trim trailing zeros: "612.0000" -> "612".
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

using Scratch = std::shared_ptr<std::vector<unsigned char>>;

Object MakeImage(QPDF& pdf, const PdfImage& image, const Scratch& scratch) {
  Object dict = Object::newDictionary();
  dict.replaceKey("/Type", Object::newName("/XObject"));
  dict.replaceKey("/Subtype", Object::newName("/Image"));
  dict.replaceKey("/Width", Object::newInteger(image.width));
  dict.replaceKey("/Height", Object::newInteger(image.height));
  // JPEG 2000 streams carry their own bit depth, so the key is left out for JPXDecode.
  if (image.filter != "/JPXDecode")
    dict.replaceKey("/BitsPerComponent", Object::newInteger(image.bitsPerComponent));
  if (!image.colorSpace.empty()) dict.replaceKey("/ColorSpace", Object::parse(image.colorSpace));
  if (!image.decode.empty()) dict.replaceKey("/Decode", Object::parse(image.decode));
  // The soft mask becomes its own image stream, built by this same function, and the parent refers
  // to it through /SMask.
  if (image.softMask) dict.replaceKey("/SMask", MakeImage(pdf, *image.softMask, scratch));
  Object stream = Object::newStream(&pdf);
  stream.replaceDict(dict);
  const Object filter = Object::newName(image.filter);
  // An empty decodeParms becomes a null DecodeParms, which means none.
  const Object parms =
      image.decodeParms.empty() ? Object::newNull() : Object::parse(image.decodeParms);
  if (!image.dataFile.empty()) {
    const std::string path = image.dataFile;
    const std::uint64_t size = image.dataFileSize;
    // The lambda copies path and size and holds its own shared_ptr to the scratch buffer. That
    // keeps it valid when qpdf calls it during writing, long after MakeImage has returned.
    stream.replaceStreamData(
        [path, size, scratch](Pipeline* p) { CopyFileInto(path, size, *scratch, p); }, filter,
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
  const auto scratch = std::make_shared<std::vector<unsigned char>>();
  for (const PdfImage& image : images) {
    // Points are 1/72 inch: 2550 pixels at 300 dpi gives 2550 * 72 / 300 = 612 points.
    const std::string w = Number(image.width * 72.0 / image.xres);
    const std::string h = Number(image.height * 72.0 / image.yres);
    Object xobjects = Object::newDictionary();
    xobjects.replaceKey("/Im0", MakeImage(pdf, image, scratch));
    Object resources = Object::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    Object page = Object::newDictionary();
    page.replaceKey("/Type", Object::newName("/Page"));
    page.replaceKey("/MediaBox", Object::parse("[0 0 " + w + " " + h + "]"));
    page.replaceKey("/Resources", resources);
    // The cm matrix scales the image's unit square to w by h, so the image fills the MediaBox
    // exactly.
    page.replaceKey("/Contents",
                    Object::newStream(&pdf, "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q"));
    // With false the page is appended, so pages follow the order of images.
    pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
  }
  QPDFWriter writer(pdf);
  // The name only labels the output in qpdf's messages. The bytes go to out, and false leaves
  // closing it to the caller.
  writer.setOutputFile("images.pdf", out, false);
  // Image streams go out exactly as prepared: no decoding, no recompression.
  writer.setDecodeLevel(qpdf_dl_none);
  // Streams that have no filter yet, such as the page contents, get Flate-compressed; the image
  // streams are already filtered.
  writer.setCompressStreams(true);
  writer.write();
}

}  // namespace marrowkit
