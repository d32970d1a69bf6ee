/*
 * Reads back and writes image files for tests by calling the image libraries directly.
 * ReadImageHeader picks a per-format reader by the text after the last dot and returns width,
 * height and resolution. It throws std::runtime_error on anything that does not decode. ReadPng
 * fully decodes a PNG to 8-bit samples. The writers turn a TestImage (interleaved 8-bit pixels,
 * plus an optional separate alpha plane) into PNG, JPEG, TIFF, BMP or JPEG 2000, each storing the
 * resolution in its own format's unit.
 */
#include "ImageFiles.h"

#include <gif_lib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

// Returns the text after the last dot. With no dot, npos + 1 wraps to 0 and the whole path is
// returned, which matches no known type.
std::string Extension(const std::string& path) { return path.substr(path.find_last_of('.') + 1); }

// Little-endian reads as used by BMP headers. Bytes are taken as unsigned so that 0xFF does not
// sign-extend; bytes 36 00 00 00 read by Le32 give 54.
int Le16(const std::string& d, std::size_t at) {
  return static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8);
}
int Le32(const std::string& d, std::size_t at) { return Le16(d, at) | (Le16(d, at + 2) << 16); }

ImageHeader PngHeader(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error("not a PNG: " + path);
  ImageHeader header{static_cast<int>(image.width), static_cast<int>(image.height), 0};
  png_image_free(&image);
  // pHYs is read from the chunk itself.
  const std::string data = ReadAll(path);
  const auto phys = data.find("pHYs");
  // Past the chunk type come 4 bytes of X pixels per unit, 4 bytes of Y, then a unit byte at
  // offset 12 where 1 means metre. X is converted: 11811 pixels per metre times 0.0254 gives
  // 299.9994, rounded to 300 dpi.
  if (phys != std::string::npos && data[phys + 12] == 1) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + phys + 4);
    const unsigned ppm = (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    header.dpi = std::round(ppm * 0.0254);
  }
  return header;
}

ImageHeader JpegHeader(const std::string& path) {
  const std::string data = ReadAll(path);
  tjhandle handle = tjInitDecompress();
  int w = 0, h = 0, sub = 0, cs = 0;
  const int rc = tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(data.data()),
                                     data.size(), &w, &h, &sub, &cs);
  tjDestroy(handle);
  if (rc != 0) throw std::runtime_error("not a JPEG: " + path);
  ImageHeader header{w, h, 0};
  // In a JFIF APP0 segment the name sits at byte 6, the unit byte at 13 (1 means dots per inch)
  // and the big-endian X density at 14-15. Any other unit leaves dpi at 0.
  if (data.compare(6, 4, "JFIF") == 0 && data[13] == 1)
    header.dpi = (static_cast<unsigned char>(data[14]) << 8) | static_cast<unsigned char>(data[15]);
  return header;
}

ImageHeader TiffHeader(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) throw std::runtime_error("not a TIFF: " + path);
  uint32_t w = 0, h = 0;
  float xres = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  // X resolution is returned as dpi without checking the resolution unit; it stays 0 when the tag
  // is absent.
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
  // Decode every strip so a damaged file fails here.
  std::vector<uint32_t> raster(std::size_t(w) * h);
  const int ok = TIFFReadRGBAImage(tif, w, h, raster.data(), 0);
  TIFFClose(tif);
  if (!ok) throw std::runtime_error("TIFF does not decode: " + path);
  return {static_cast<int>(w), static_cast<int>(h), xres};
}

ImageHeader BmpHeader(const std::string& path) {
  const std::string data = ReadAll(path);
  if (data.size() < 54 || data.compare(0, 2, "BM") != 0) throw std::runtime_error("not a BMP");
  const int offset = Le32(data, 10);
  const int w = Le32(data, 18), h = Le32(data, 22), bits = Le16(data, 28);
  // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored as 16. A negative
  // height means top-down rows, hence std::abs.
  const std::size_t rowBytes = ((std::size_t(w) * bits / 8) + 3) & ~std::size_t(3);
  if (data.size() < offset + rowBytes * std::abs(h)) throw std::runtime_error("BMP truncated");
  // Offset 38 holds horizontal pixels per metre, converted to dpi as in PngHeader.
  return {w, std::abs(h), std::round(Le32(data, 38) * 0.0254)};
}

ImageHeader GifHeader(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) throw std::runtime_error("not a GIF: " + path);
  // DGifSlurp decodes every frame, so a damaged GIF fails here. The screen size is copied before
  // DGifCloseFile frees gif.
  const int ok = DGifSlurp(gif);
  ImageHeader header{gif->SWidth, gif->SHeight, 0};
  DGifCloseFile(gif, &error);
  if (ok != GIF_OK) throw std::runtime_error("GIF does not decode: " + path);
  return header;
}

void ThrowIf(bool failed, const std::string& what) {
  if (failed) throw std::runtime_error(what);
}

}  // namespace

// Extensions are matched exactly and in lower case, so "x.PNG" or "x.jpeg" throw as unknown.
ImageHeader ReadImageHeader(const std::string& path) {
  const std::string ext = Extension(path);
  if (ext == "png") return PngHeader(path);
  if (ext == "jpg") return JpegHeader(path);
  if (ext == "tif") return TiffHeader(path);
  if (ext == "bmp") return BmpHeader(path);
  if (ext == "gif") return GifHeader(path);
  throw std::runtime_error("unknown image type: " + path);
}

PngPixels ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ThrowIf(!png_image_begin_read_from_file(&image, path.c_str()), "not a PNG: " + path);
  PngPixels out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  // Channels come from the stored format; the linear flag cleared next does not change them.
  out.channels = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
  image.format &= ~PNG_FORMAT_FLAG_LINEAR;  // 8-bit samples
  // PNG_IMAGE_SIZE uses the format after the linear flag is cleared, so the buffer is sized for
  // 8-bit samples.
  out.samples.resize(PNG_IMAGE_SIZE(image));
  ThrowIf(!png_image_finish_read(&image, nullptr, out.samples.data(), 0, nullptr),
          "PNG does not decode: " + path);
  return out;
}

void WritePng(const std::string& path, const TestImage& image, int dpi) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ThrowIf(file == nullptr, "cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to this point. The structures and file are then released
  // and an exception is thrown, covering every later libpng call in this function.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("PNG write failed");
  }
  png_init_io(png, file);
  const bool alpha = !image.alpha.empty();
  // One component gives a gray type and any other count gives RGB; a non-empty alpha plane selects
  // the variant with alpha.
  const int type = image.components == 1 ? (alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                                         : (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
  png_set_IHDR(png, info, image.width, image.height, 8, type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (dpi > 0) {
    // 300 dpi gives 300 / 0.0254 = 11811.02, stored as 11811 pixels per metre on both axes.
    const auto ppm = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  // Each row interleaves a pixel's colour samples with its alpha byte, taken from the alpha plane
  // at the same index; RGB plus alpha gives 4 bytes per pixel.
  const int channels = image.components + (alpha ? 1 : 0);
  std::vector<std::uint8_t> row(std::size_t(image.width) * channels);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t p = std::size_t(y) * image.width + x;
      std::memcpy(&row[std::size_t(x) * channels], &image.pixels[p * image.components],
                  image.components);
      if (alpha) row[std::size_t(x) * channels + image.components] = image.alpha[p];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

void WriteJpeg(const std::string& path, const TestImage& image, int dpi) {
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const bool gray = image.components == 1;
  // Pitch 0 means rows are width times pixel size. Quality is 90. Gray output uses gray
  // subsampling, while colour keeps full chroma at 4:4:4.
  const int rc = tjCompress2(handle, image.pixels.data(), image.width, 0, image.height,
                             gray ? TJPF_GRAY : TJPF_RGB, &jpeg, &size,
                             gray ? TJSAMP_GRAY : TJSAMP_444, 90, 0);
  tjDestroy(handle);
  ThrowIf(rc != 0, "JPEG encoding failed");
  // Patches the JFIF APP0 segment at the start of the output: byte 13 gets unit 1 (dots per inch),
  // then bytes 14-15 and 16-17 get X and Y density, big-endian. 300 dpi becomes 0x01 0x2C in both.
  if (dpi > 0) {
    jpeg[13] = 1;
    jpeg[14] = jpeg[16] = static_cast<unsigned char>(dpi >> 8);
    jpeg[15] = jpeg[17] = static_cast<unsigned char>(dpi & 0xFF);
  }
  WriteAll(path, std::string(reinterpret_cast<char*>(jpeg), size));
  tjFree(jpeg);
}

void WriteCmykJpeg(const std::string& path, int width, int height) {
  std::vector<std::uint8_t> cmyk(std::size_t(width) * height * 4);
  // Every pixel gets 0, 255, 0, 0 in its four channels, giving one flat colour across the image.
  for (std::size_t i = 0; i < cmyk.size(); i += 4) {
    cmyk[i] = 0;
    cmyk[i + 1] = 255;
    cmyk[i + 2] = 0;
    cmyk[i + 3] = 0;
  }
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(handle, cmyk.data(), width, 0, height, TJPF_CMYK, &jpeg, &size,
                             TJSAMP_444, 90, 0);
  tjDestroy(handle);
  ThrowIf(rc != 0, "CMYK JPEG encoding failed");
  WriteAll(path, std::string(reinterpret_cast<char*>(jpeg), size));
  tjFree(jpeg);
}

void WriteTiff(const std::string& path, const std::vector<TestImage>& pages,
               const std::vector<int>& dpis) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ThrowIf(tif == nullptr, "cannot write " + path);
  // dpis needs an entry for each page. TIFFWriteDirectory ends each page, so the next iteration
  // starts a new directory.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const TestImage& image = pages[i];
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, image.components);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 image.components == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (dpis[i] > 0) {
      TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpis[i]));
      TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpis[i]));
      TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    std::vector<std::uint8_t> row(std::size_t(image.width) * image.components);
    for (int y = 0; y < image.height; ++y) {
      // Pixel rows are contiguous, at width * components bytes each.
      std::memcpy(row.data(), &image.pixels[row.size() * y], row.size());
      TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
}

void WriteBmp(const std::string& path, const TestImage& image, int dpi) {
  // Always 24-bit, so pixels must hold 3 components. Rows are padded to 4 bytes: width 5 gives 16
  // bytes per row.
  const std::uint32_t rowBytes = (image.width * 3 + 3) & ~3u;
  std::string data(54 + std::size_t(rowBytes) * image.height, '\0');
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  data[0] = 'B';
  data[1] = 'M';
  put(2, data.size(), 4);
  // Pixel data start at 54, right after a 14-byte file header and a 40-byte info header. The
  // header records one plane and 24 bits per pixel.
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, image.width, 4);
  put(22, image.height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  // Resolution is written even for dpi 0, as 0 pixels per metre; 96 dpi gives 3779.5, rounded to
  // 3780.
  const auto ppm = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
  put(38, ppm, 4);
  put(42, ppm, 4);
  for (int y = 0; y < image.height; ++y) {
    // A positive height means bottom-up storage, so image row y goes to file row height-1-y. Each
    // pixel is stored as blue, green, red.
    const std::size_t row = 54 + std::size_t(rowBytes) * (image.height - 1 - y);
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 3];
      data[row + 3 * x] = static_cast<char>(p[2]);
      data[row + 3 * x + 1] = static_cast<char>(p[1]);
      data[row + 3 * x + 2] = static_cast<char>(p[0]);
    }
  }
  WriteAll(path, data);
}

// When codestream is true, a bare J2K codestream is written instead of a JP2 file with its box
// wrapper.
void WriteJp2(const std::string& path, const TestImage& image, bool codestream) {
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = 0;  // lossless
  params.cp_disto_alloc = 1;
  params.numresolution = 3;  // small test images have few levels
  // One component per colour channel, at full resolution (dx = dy = 1) and 8-bit precision.
  std::vector<opj_image_cmptparm_t> cmpt(image.components);
  for (auto& c : cmpt) {
    std::memset(&c, 0, sizeof c);
    c.dx = c.dy = 1;
    c.w = image.width;
    c.h = image.height;
    c.prec = 8;
  }
  opj_image_t* img = opj_image_create(image.components, cmpt.data(),
                                      image.components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  img->x1 = image.width;
  img->y1 = image.height;
  // Splits the interleaved TestImage samples into OpenJPEG's separate plane per component.
  for (int c = 0; c < image.components; ++c)
    for (std::size_t i = 0; i < std::size_t(image.width) * image.height; ++i)
      img->comps[c].data[i] = image.pixels[i * image.components + c];
  opj_codec_t* codec = opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  opj_setup_encoder(codec, &params, img);
  opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
  // The && chain stops at the first failed stage. The stream, codec and image are freed before any
  // throw.
  const bool ok = opj_start_compress(codec, img, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(img);
  ThrowIf(!ok, "JPEG 2000 encoding failed");
}

}  // namespace testsupport
