/*
 * Encodes a Raster as a JPEG with TurboJPEG and writes it to an open file, refusing rasters with
 * alpha. Compressor owns the handle and the output buffer, so both are released on every return.
 * The resolution is patched into the finished buffer before it is written.
 */
#include <turbojpeg.h>

#include <cerrno>
#include <cstring>

#include "image/ImageEncoders.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Status.h"

namespace PdfSdk::detail {
namespace {

constexpr int kQuality = 90;

// TurboJPEG writes a JFIF header with an aspect ratio only; the density is
// patched in place so viewers see the resolution.
void SetJfifDensity(unsigned char* jpeg, unsigned long size, int dpi) {
  // Only a buffer that starts with an APP0 segment carrying the JFIF identifier is patched; any
  // other buffer is written as encoded.
  if (size < 18 || jpeg[2] != 0xFF || jpeg[3] != 0xE0 || std::memcmp(jpeg + 6, "JFIF", 5) != 0)
    return;
  jpeg[13] = 1;  // dots per inch
  // Each density is two bytes, high byte first, so 300 dpi is stored as 0x01 then 0x2C.
  jpeg[14] = jpeg[16] = static_cast<unsigned char>((dpi >> 8) & 0xFF);
  jpeg[15] = jpeg[17] = static_cast<unsigned char>(dpi & 0xFF);
}

struct Compressor {
  tjhandle handle = tjInitCompress();
  unsigned char* buffer = nullptr;
  ~Compressor() {
    if (buffer != nullptr) tjFree(buffer);
    if (handle != nullptr) tjDestroy(handle);
  }
};

}  // namespace

int WriteJpeg(std::FILE* file, const Raster& raster) {
  if (raster.HasAlpha()) return StatusCode::Failed;
  Compressor c;
  if (c.handle == nullptr) return StatusCode::Failed;
  // A gray raster uses the gray pixel format and no chroma subsampling; a three-component raster
  // uses RGB with 4:2:0.
  const bool gray = raster.components == 1;
  unsigned long size = 0;
  if (tjCompress2(c.handle, raster.samples, raster.width, static_cast<int>(raster.stride),
                  raster.height, gray ? TJPF_GRAY : TJPF_RGB, &c.buffer, &size,
                  gray ? TJSAMP_GRAY : TJSAMP_420, kQuality, 0) != 0) {
    WriteLog(std::string("JPEG writer: ") + tjGetErrorStr2(c.handle));
    return StatusCode::Failed;
  }
  SetJfifDensity(c.buffer, size, raster.dpi);
  if (std::fwrite(c.buffer, 1, size, file) != size) return StatusCode::FromErrno(errno);
  return StatusCode::Success;
}

}  // namespace PdfSdk::detail
