/*
 * Writes a Raster as a deflate-compressed TIFF through libtiff, using a duplicate of the file's
 * descriptor, and routes libtiff's messages to the log. The handles release the TIFF and the open
 * options on every return. Rows are written one at a time through a scratch copy.
 */
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "image/ImageEncoders.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Status.h"

namespace PdfSdk::detail {
namespace {

// The user pointer is the prefix registered for errors or for warnings, and it is placed before
// the module name.
int OnTiffMessage(TIFF*, void* user, const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  WriteLog(std::string(static_cast<const char*>(user)) + (module ? module : "") + ": " + text);
  return 1;  // handled: nothing goes to stderr
}

struct TiffHandle {
  TIFF* tif = nullptr;
  ~TiffHandle() {
    if (tif != nullptr) TIFFClose(tif);
  }
};

struct OpenOptions {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  ~OpenOptions() { TIFFOpenOptionsFree(options); }
};

}  // namespace

int WriteTiff(std::FILE* file, const Raster& raster) {
  // The stdio buffer is flushed first, so bytes already written through the FILE land before
  // libtiff writes through the descriptor.
  std::fflush(file);
  // libtiff closes the descriptor it is given; it gets its own duplicate.
  const int fd = ::dup(::fileno(file));
  if (fd < 0) return StatusCode::FromErrno(errno);
  OpenOptions options;
  static char errorPrefix[] = "TIFF writer: ";
  static char warningPrefix[] = "TIFF writer warning: ";
  TIFFOpenOptionsSetErrorHandlerExtR(options.options, OnTiffMessage, errorPrefix);
  TIFFOpenOptionsSetWarningHandlerExtR(options.options, OnTiffMessage, warningPrefix);
  TiffHandle h;
  h.tif = TIFFFdOpenExt(fd, "output", "w", options.options);
  if (h.tif == nullptr) {
    ::close(fd);
    return StatusCode::Failed;
  }
  TIFF* tif = h.tif;
  const int n = raster.components;
  // Two components are gray with alpha and four are RGB with alpha; the alpha sample is tagged
  // just below.
  const bool color = n >= 3;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(raster.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(raster.height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(n));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(8));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, color ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (raster.HasAlpha()) {
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  // Level 1 is zlib's fastest deflate setting.
  TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 1);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(raster.dpi));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(raster.dpi));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  const std::size_t rowBytes = static_cast<std::size_t>(raster.width) * n;
  // The hint aims at about 256 KiB per strip. A 1000-pixel RGB row is 3000 bytes, giving 262144 /
  // 3001 + 1 = 88 rows before TIFFDefaultStripSize adjusts the value.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
               TIFFDefaultStripSize(tif, static_cast<uint32_t>((1 << 18) / (rowBytes + 1) + 1)));
  // The predictor rewrites the row it is given, so it gets a scratch copy.
  std::vector<std::uint8_t> scratch(rowBytes);
  for (int y = 0; y < raster.height; ++y) {
    std::memcpy(scratch.data(), raster.Row(y), rowBytes);
    // errno is cleared before each call, so a value left over from earlier is not reported as this
    // failure.
    errno = 0;
    if (TIFFWriteScanline(tif, scratch.data(), static_cast<uint32_t>(y), 0) < 0)
      return errno != 0 ? StatusCode::FromErrno(errno) : StatusCode::Failed;
  }
  errno = 0;
  if (TIFFFlush(tif) != 1) return errno != 0 ? StatusCode::FromErrno(errno) : StatusCode::Failed;
  return StatusCode::Success;
}

}  // namespace PdfSdk::detail
