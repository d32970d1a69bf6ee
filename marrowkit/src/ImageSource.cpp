/*
 * Turns an image file into PdfImage objects ready to be placed in a PDF. JPEG and JPEG 2000 data
 * go in unchanged, referenced through dataFile, and PNG goes to ReadPng. Any other format is
 * decoded with PdfSdk::detail, and its samples are Flate-compressed with a PNG Up predictor; an
 * alpha channel becomes a grey soft mask. Declared sizes are checked against kMaxDecodedPixels
 * before anything is decoded. Every failure is thrown as std::runtime_error with a short reason.
 */
#include "ImageSource.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ImageDecode.h"

namespace marrowkit {
namespace {

// The first limit bytes of the file (all of it by default) and its size.
std::string ReadFile(const std::string& path, std::uint64_t& fileSize,
                     std::size_t limit = std::string::npos) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    throw std::runtime_error(std::string("cannot open: ") + std::strerror(errno));
  struct stat st {};
  if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(file);
    throw std::runtime_error("not a regular file");
  }
  // fileSize is the size of the whole file even when limit reads less; LoadImageFile compares the
  // two to tell whether it has every byte.
  fileSize = static_cast<std::uint64_t>(st.st_size);
  std::string data(std::min<std::uint64_t>(fileSize, limit), '\0');
  const std::size_t n = std::fread(data.data(), 1, data.size(), file);
  std::fclose(file);
  if (n != data.size()) throw std::runtime_error("cannot read the file");
  // An empty file fails here, before any format check.
  if (data.empty()) throw std::runtime_error("the file is empty");
  return data;
}

// A JPEG cut short still has a valid header; its end-of-image marker is
// missing. Some cameras append data after the marker, hence the window.
bool HasJpegEnd(const std::string& path, std::uint64_t size) {
  constexpr std::uint64_t kWindow = 1 << 16;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  // Example: a 100000-byte file gives start 34464 and a 65536-byte tail; a file of 64 KiB or less
  // is read whole.
  const std::uint64_t start = size > kWindow ? size - kWindow : 0;
  std::string tail(size - start, '\0');
  const bool read = std::fseek(file, static_cast<long>(start), SEEK_SET) == 0 &&
                    std::fread(tail.data(), 1, tail.size(), file) == tail.size();
  std::fclose(file);
  return read && tail.find("\xFF\xD9") != std::string::npos;
}

bool StartsWith(const std::string& data, const char* magic, std::size_t length) {
  return data.size() >= length && data.compare(0, length, magic, length) == 0;
}

const char* DeviceSpace(int components) {
  switch (components) {
    case 1:
      return "/DeviceGray";
    case 3:
      return "/DeviceRGB";
    case 4:
      return "/DeviceCMYK";
    // Any other count, two for instance, is refused.
    default:
      throw std::runtime_error("unsupported number of colour components");
  }
}

void SetResolution(PdfImage& image, double xres, double yres) {
  // A resolution is taken only when both values are positive; otherwise the image keeps its
  // defaults.
  if (xres > 0 && yres > 0) {
    image.xres = xres;
    image.yres = yres;
  }
}

// JPEG 2000 goes in unchanged; a JP2 file names its colour space itself, a
// bare codestream gets one from its component count.
PdfImage ReadJpx(const std::string& path, const std::string& data, bool codestream) {
  const auto info =
      PdfSdk::detail::ProbeImage(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  PdfImage image;
  image.width = info.width;
  image.height = info.height;
  if (codestream) image.colorSpace = DeviceSpace(info.components);
  image.filter = "/JPXDecode";
  image.dataFile = path;
  // This is the size of data, which LoadImageFile reads in full before calling here.
  image.dataFileSize = data.size();
  SetResolution(image, info.xres, info.yres);
  return image;
}

// Refuses TIFF pages and BMPs whose headers declare more pixels than the
// cap, before anything is decoded.
void CheckDeclaredSize(const std::string& data, const std::vector<TiffPage>& tiffPages) {
  double largest = 0;
  for (const TiffPage& page : tiffPages)
    largest = std::max(largest, double(page.width) * page.height);
  if (StartsWith(data, "BM", 2) && data.size() >= 26) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    // Width and height are little-endian 32-bit fields at offsets 18 and 22. A negative height
    // marks a top-down BMP, hence the abs. Multiplying as double cannot overflow: 40000 by 30000
    // gives 1.2e9, which is then compared with the cap.
    const std::int32_t w = p[18] | (p[19] << 8) | (p[20] << 16) | (std::uint32_t(p[21]) << 24);
    const std::int32_t h = p[22] | (p[23] << 8) | (p[24] << 16) | (std::uint32_t(p[25]) << 24);
    largest = std::abs(double(w)) * std::abs(double(h));
  }
  if (largest > kMaxDecodedPixels) throw std::runtime_error("the image is too large to decode");
}

std::vector<PdfImage> Decode(const std::string& data) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  const int count = PdfSdk::detail::CountImages(bytes, data.size());
  if (count <= 0) throw std::runtime_error("not an image this program reads");
  // The little-endian and big-endian TIFF signatures.
  const bool tiff = StartsWith(data, "II*\0", 4) || StartsWith(data, "MM\0*", 4);
  const std::vector<TiffPage> tiffPages = tiff ? TiffPages(data) : std::vector<TiffPage>{};
  CheckDeclaredSize(data, tiffPages);
  std::vector<PdfImage> images;
  for (int i = 0; i < count; ++i) {
    const PdfSdk::detail::DecodedImage decoded = PdfSdk::detail::DecodeImage(bytes, data.size(), i);
    PdfImage image;
    image.width = decoded.info.width;
    image.height = decoded.info.height;
    image.colorSpace = DeviceSpace(decoded.info.components);
    if (!tiff) {
      SetResolution(image, decoded.info.xres, decoded.info.yres);
    } else if (i < static_cast<int>(tiffPages.size())) {
      SetResolution(image, tiffPages[i].xres, tiffPages[i].yres);
    }
    CompressRows(image, decoded.color.data(), decoded.info.components);
    if (!decoded.alpha.empty()) {
      auto mask = std::make_shared<PdfImage>();
      mask->width = image.width;
      mask->height = image.height;
      mask->colorSpace = "/DeviceGray";
      CompressRows(*mask, decoded.alpha.data(), 1);
      image.softMask = mask;
    }
    images.push_back(std::move(image));
  }
  return images;
}

}  // namespace

void CompressRows(PdfImage& image, const std::uint8_t* samples, int components) {
  const std::size_t rowBytes = std::size_t(image.width) * components;
  std::vector<std::uint8_t> filtered((rowBytes + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* out = filtered.data() + (rowBytes + 1) * y;
    const std::uint8_t* row = samples + rowBytes * y;
    // Predictor 15 in decodeParms tells the reader that each row starts with its own PNG filter
    // byte; this code always writes Up.
    out[0] = 2;  // Up: the difference to the row above
    if (y == 0) {
      std::memcpy(out + 1, row, rowBytes);
    } else {
      const std::uint8_t* above = row - rowBytes;
      for (std::size_t i = 0; i < rowBytes; ++i)
        out[1 + i] = static_cast<std::uint8_t>(row[i] - above[i]);
    }
  }
  // compressBound gives the worst-case output size; the buffer is cut to the real size afterwards.
  uLongf size = compressBound(filtered.size());
  image.data.resize(size);
  if (compress2(reinterpret_cast<Bytef*>(image.data.data()), &size, filtered.data(),
                filtered.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("cannot compress the image");
  image.data.resize(size);
  image.bitsPerComponent = 8;
  image.filter = "/FlateDecode";
  image.decodeParms = "<< /Predictor 15 /Colors " + std::to_string(components) +
                      " /BitsPerComponent 8 /Columns " + std::to_string(image.width) + " >>";
}

std::vector<PdfImage> LoadImageFile(const std::string& path) {
  // A JPEG goes in unchanged and only its header is needed here: the header
  // practically always fits in the first block, which stays below the size
  // that malloc maps afresh for every file.
  constexpr std::size_t kHead = 120 << 10;
  std::uint64_t size = 0;
  std::string data = ReadFile(path, size, kHead);
  if (StartsWith(data, "\xFF\xD8\xFF", 3)) {
    PdfImage image;
    // When the header does not parse from the first block and the file is longer than that block,
    // the whole file is read and parsed again.
    if (!ReadJpeg(path, data, size, image) && data.size() < size) {
      data = ReadFile(path, size);
      image = PdfImage();
      ReadJpeg(path, data, size, image);
    }
    // An empty filter means ReadJpeg did not fill in the image.
    if (image.filter.empty()) throw std::runtime_error("the JPEG header is damaged or not 8-bit");
    // Checked after the header, so a truncated file is refused instead of being embedded.
    if (!HasJpegEnd(path, size)) throw std::runtime_error("the JPEG data is incomplete");
    return {image};
  }
  // Every other format needs all of its bytes.
  if (data.size() < size) data = ReadFile(path, size);
  if (StartsWith(data, "\x89PNG\r\n\x1A\n", 8)) return {ReadPng(data)};
  if (StartsWith(data, "\0\0\0\x0CjP  \r\n\x87\n", 12)) return {ReadJpx(path, data, false)};
  if (StartsWith(data, "\xFF\x4F\xFF\x51", 4)) return {ReadJpx(path, data, true)};
  // Not PNG, a JP2 file or a bare JPEG 2000 codestream, so the generic decoder decides, and it
  // throws when it finds no image.
  return Decode(data);
}

}  // namespace marrowkit
