#include "ImageSource.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ImageDecode.h"

namespace marrowkit {
namespace {

std::string ReadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    throw std::runtime_error(std::string("cannot open: ") + std::strerror(errno));
  std::string data;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw std::runtime_error("cannot read the file");
  if (data.empty()) throw std::runtime_error("the file is empty");
  return data;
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
    default:
      throw std::runtime_error("unsupported number of colour components");
  }
}

void SetResolution(PdfImage& image, double xres, double yres) {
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
  image.dataFileSize = data.size();
  SetResolution(image, info.xres, info.yres);
  return image;
}

std::vector<PdfImage> Decode(const std::string& data) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  const int count = PdfSdk::detail::CountImages(bytes, data.size());
  if (count <= 0) throw std::runtime_error("not an image this program reads");
  const bool tiff = StartsWith(data, "II*\0", 4) || StartsWith(data, "MM\0*", 4);
  const std::vector<Resolution> tiffResolutions =
      tiff ? TiffResolutions(data) : std::vector<Resolution>{};
  std::vector<PdfImage> images;
  for (int i = 0; i < count; ++i) {
    const PdfSdk::detail::DecodedImage decoded = PdfSdk::detail::DecodeImage(bytes, data.size(), i);
    PdfImage image;
    image.width = decoded.info.width;
    image.height = decoded.info.height;
    image.colorSpace = DeviceSpace(decoded.info.components);
    if (!tiff) {
      SetResolution(image, decoded.info.xres, decoded.info.yres);
    } else if (i < static_cast<int>(tiffResolutions.size())) {
      SetResolution(image, tiffResolutions[i].x, tiffResolutions[i].y);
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
    out[0] = 2;  // Up: the difference to the row above
    if (y == 0) {
      std::memcpy(out + 1, row, rowBytes);
    } else {
      const std::uint8_t* above = row - rowBytes;
      for (std::size_t i = 0; i < rowBytes; ++i)
        out[1 + i] = static_cast<std::uint8_t>(row[i] - above[i]);
    }
  }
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
  const std::string data = ReadFile(path);
  if (StartsWith(data, "\xFF\xD8\xFF", 3)) {
    PdfImage image;
    if (!ReadJpeg(path, data, image))
      throw std::runtime_error("the JPEG header is damaged or not 8-bit");
    return {image};
  }
  if (StartsWith(data, "\x89PNG\r\n\x1A\n", 8)) return {ReadPng(data)};
  if (StartsWith(data, "\0\0\0\x0CjP  \r\n\x87\n", 12)) return {ReadJpx(path, data, false)};
  if (StartsWith(data, "\xFF\x4F\xFF\x51", 4)) return {ReadJpx(path, data, true)};
  return Decode(data);
}

}  // namespace marrowkit
