/*
 * Maps the SDK's OutputType numbers to image formats and passes each raster to the writer of its
 * format.
 */
#include "image/ImageEncoders.h"

#include "pdfsdk/Status.h"

namespace PdfSdk::detail {

bool ImageFormatFromOutputType(int outputType, ImageFormat& format) {
  // Relies on the enum values 1-5 matching OutputType; outside that range format stays unchanged
  // and false is returned.
  if (outputType < 1 || outputType > 5) return false;
  format = static_cast<ImageFormat>(outputType);
  return true;
}

const char* FileExtension(ImageFormat format) {
  switch (format) {
    case ImageFormat::Bmp:
      return "bmp";
    case ImageFormat::Jpeg:
      return "jpg";
    case ImageFormat::Png:
      return "png";
    case ImageFormat::Tiff:
      return "tif";
    case ImageFormat::Gif:
      return "gif";
  }
  // Reached only for a value outside the enum's named ones.
  return "bin";
}

int WriteImage(std::FILE* file, const Raster& raster, ImageFormat format) {
  switch (format) {
    case ImageFormat::Bmp:
      return WriteBmp(file, raster);
    case ImageFormat::Jpeg:
      return WriteJpeg(file, raster);
    case ImageFormat::Png:
      return WritePng(file, raster);
    case ImageFormat::Tiff:
      return WriteTiff(file, raster);
    case ImageFormat::Gif:
      return WriteGif(file, raster);
  }
  // As above, a value outside the enum fails rather than writing.
  return StatusCode::Failed;
}

}  // namespace PdfSdk::detail
