/*
 * Turns a PNG file into a PdfImage. It either moves the compressed IDAT data straight into a
 * FlateDecode stream, or decodes the file with libpng and compresses the samples again. ReadChunks
 * walks the chunk list once, collecting header, palette, transparency, resolution and image data.
 * PassesThrough decides from those whether the stored form can go into the PDF as it is;
 * PassThrough then checks that the data inflates to the expected size first. Decode splits an
 * alpha channel into a separate soft-mask image, and ReadPng applies the pHYs resolution last,
 * whichever path ran.
 */
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "ImageSource.h"

namespace marrowkit {
namespace {

std::uint32_t Be32(const std::string& d, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(d.data() + at);
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

// Pixels per metre are whole numbers (150 dpi is stored as 5906): a value
// that is a whole dpi within that rounding is taken as that dpi.
double DpiFromPerMetre(std::uint32_t perMetre) {
  // For example, 5906 per metre is 150.0124 dpi, within 0.0254 of 150, so 150 is used; 3780 gives
  // 96.012, which becomes 96.
  const double dpi = perMetre * 0.0254;
  const double whole = std::round(dpi);
  return std::abs(dpi - whole) <= 0.0254 ? whole : dpi;
}

// The fields come from the chunks; width or height stay 0 when no IHDR was found.
struct PngChunks {
  std::uint32_t width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  std::string palette;
  bool transparency = false;
  double dpiX = 0, dpiY = 0;
  std::string idat;
};

PngChunks ReadChunks(const std::string& data) {
  PngChunks png;
  // Chunks start after the 8-byte signature, and each has length, type and CRC, so a chunk needs
  // at least 12 bytes.
  std::size_t pos = 8;
  while (pos + 12 <= data.size()) {
    const std::uint32_t length = Be32(data, pos);
    const std::string type = data.substr(pos + 4, 4);
    const std::size_t body = pos + 8;
    // The sum is done in 64 bits so a huge declared length cannot wrap; the 4 is the CRC, which is
    // skipped unchecked.
    if (std::uint64_t(body) + length + 4 > data.size())
      throw std::runtime_error("the PNG file is truncated");
    if (type == "IHDR" && length >= 13) {
      png.width = Be32(data, body);
      png.height = Be32(data, body + 4);
      png.depth = static_cast<unsigned char>(data[body + 8]);
      png.colorType = static_cast<unsigned char>(data[body + 9]);
      png.interlace = static_cast<unsigned char>(data[body + 12]);
    } else if (type == "PLTE") {
      png.palette = data.substr(body, length);
    } else if (type == "tRNS") {
      // Any tRNS chunk, whatever it holds, sends the image down the decode path.
      png.transparency = true;
    } else if (type == "pHYs" && length >= 9 && data[body + 8] == 1) {
      png.dpiX = DpiFromPerMetre(Be32(data, body));
      png.dpiY = DpiFromPerMetre(Be32(data, body + 4));
    } else if (type == "IDAT") {
      // The image data may be split over several IDAT chunks, and joined they form one zlib
      // stream.
      png.idat.append(data, body, length);
    } else if (type == "IEND") {
      break;
    }
    pos = body + length + 4;
  }
  return png;
}

// The PDF can show these exactly as the file stores them.
bool PassesThrough(const PngChunks& png) {
  if (png.interlace != 0 || png.transparency) return false;
  // Gray at any depth, RGB at 8 or 16 bits, and palette images holding whole RGB triples pass.
  switch (png.colorType) {
    case 0:
      return true;
    case 2:
      return png.depth == 8 || png.depth == 16;
    case 3:
      // /Indexed needs hival = entries - 1, so at least one whole triple is required.
      return png.depth <= 8 && !png.palette.empty() && png.palette.size() % 3 == 0;
    default:
      return false;  // alpha channels need a soft mask
  }
}

// Inflates the image data once to be sure it is complete: a damaged file
// must fail here, not in the reader of the PDF.
void CheckImageData(const PngChunks& png) {
  // Only types 0, 2 and 3 get here. Each row is one filter byte plus packed samples, so a
  // 100-pixel 8-bit RGB row is 301 bytes, and 50 rows need 15050.
  const int channels = png.colorType == 2 ? 3 : 1;
  const std::uint64_t rowBytes = (std::uint64_t(png.width) * channels * png.depth + 7) / 8;
  const std::uint64_t expected = (rowBytes + 1) * png.height;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::runtime_error("zlib failed");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(png.idat.data()));
  z.avail_in = static_cast<uInt>(png.idat.size());
  // Output goes to a 64 KiB sink and is thrown away; only its count matters.
  unsigned char sink[1 << 16];
  std::uint64_t total = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = sink;
    z.avail_out = sizeof sink;
    result = inflate(&z, Z_NO_FLUSH);
    total += sizeof sink - z.avail_out;
    // Z_BUF_ERROR with all input used means the stream ended early. The loop stops, and the check
    // below rejects it because result is not Z_STREAM_END.
    if (result == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  // Too little and too much data both fail.
  if (result != Z_STREAM_END || total != expected)
    throw std::runtime_error("the PNG image data is damaged or incomplete");
}

std::string HexPalette(const std::string& palette) {
  static const char* digits = "0123456789ABCDEF";
  std::string hex = "<";
  for (unsigned char c : palette) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex + ">";
}

PdfImage PassThrough(const PngChunks& png) {
  CheckImageData(png);
  PdfImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.bitsPerComponent = png.depth;
  const int colors = png.colorType == 2 ? 3 : 1;
  if (png.colorType == 3) {
    // For example, a 16-entry palette (48 bytes) gives hival 15.
    image.colorSpace = "[/Indexed /DeviceRGB " + std::to_string(png.palette.size() / 3 - 1) + " " +
                       HexPalette(png.palette) + "]";
  } else {
    image.colorSpace = colors == 3 ? "/DeviceRGB" : "/DeviceGray";
  }
  image.filter = "/FlateDecode";
  // Predictor 15 tells the reader that each row starts with its own PNG filter byte, as IDAT
  // stores it, so the data needs no change. Colors is 1 for palette images, because each sample is
  // an index.
  image.decodeParms = "<< /Predictor 15 /Colors " + std::to_string(colors) + " /BitsPerComponent " +
                      std::to_string(png.depth) + " /Columns " + std::to_string(png.width) + " >>";
  image.data = png.idat;
  return image;
}

// The destructor frees libpng's state when Decode returns or throws after a successful begin_read.
struct PngImage {
  png_image image{};
  ~PngImage() { png_image_free(&image); }
};

PdfImage Decode(const std::string& data) {
  PngImage png;
  png.image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png.image, data.data(), data.size()))
    throw std::runtime_error(std::string("the PNG file does not decode: ") + png.image.message);
  // The check uses double, so it cannot overflow, and runs before any pixel buffer is allocated. A
  // 20000 x 20000 header (400 million pixels) is refused even from a small file.
  if (double(png.image.width) * png.image.height > kMaxDecodedPixels)
    throw std::runtime_error("the image is too large to decode");
  const bool alpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  const bool color = (png.image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  const int colors = color ? 3 : 1;
  // Asking for one of these four 8-bit layouts has libpng turn palettes, low depths, 16-bit
  // samples and tRNS into plain 8-bit samples, with alpha where there is any.
  png.image.format = color ? (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB)
                           : (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
  // Row stride 0 means rows are packed with no padding, matching PNG_IMAGE_SIZE.
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png.image));
  if (!png_image_finish_read(&png.image, nullptr, pixels.data(), 0, nullptr))
    throw std::runtime_error(std::string("the PNG file does not decode: ") + png.image.message);
  PdfImage image;
  image.width = static_cast<int>(png.image.width);
  image.height = static_cast<int>(png.image.height);
  image.colorSpace = color ? "/DeviceRGB" : "/DeviceGray";
  if (!alpha) {
    CompressRows(image, pixels.data(), colors);
    return image;
  }
  // Interleaved pixels are split: the color bytes go to samples and the last byte of each pixel
  // goes to the mask. For RGBA, pixel i starts at byte 4*i and its alpha is at 4*i+3.
  const std::size_t count = std::size_t(image.width) * image.height;
  std::vector<std::uint8_t> samples(count * colors), coverage(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(&samples[i * colors], &pixels[i * (colors + 1)], colors);
    coverage[i] = pixels[i * (colors + 1) + colors];
  }
  CompressRows(image, samples.data(), colors);
  auto mask = std::make_shared<PdfImage>();
  mask->width = image.width;
  mask->height = image.height;
  mask->colorSpace = "/DeviceGray";
  CompressRows(*mask, coverage.data(), 1);
  image.softMask = mask;
  return image;
}

}  // namespace

PdfImage ReadPng(const std::string& data) {
  const PngChunks png = ReadChunks(data);
  if (png.width == 0 || png.height == 0) throw std::runtime_error("the PNG file has no header");
  PdfImage image = PassesThrough(png) ? PassThrough(png) : Decode(data);
  // This is applied after either path; without a usable pHYs the image keeps the default 72 dpi.
  if (png.dpiX > 0 && png.dpiY > 0) {
    image.xres = png.dpiX;
    image.yres = png.dpiY;
  }
  return image;
}

}  // namespace marrowkit
