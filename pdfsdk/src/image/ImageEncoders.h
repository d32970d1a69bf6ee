#pragma once
// Image file writers. Each writes one raster to an open stream and returns a
// status code (0 or the code of the failed write). The resolution is recorded
// where the format has a field for it (GIF has none).
#include <cstdio>

#include "image/Raster.h"

namespace PdfSdk::detail {

// The SDK's OutputType values.
enum class ImageFormat { Bmp = 1, Jpeg = 2, Png = 3, Tiff = 4, Gif = 5 };

// Returns false for an OutputType outside 1-5.
bool ImageFormatFromOutputType(int outputType, ImageFormat& format);
const char* FileExtension(ImageFormat format);  // "png" ...

// BMP, JPEG and GIF take gray or RGB without alpha; PNG and TIFF take all four
// layouts.
int WriteImage(std::FILE* file, const Raster& raster, ImageFormat format);

int WritePng(std::FILE* file, const Raster& raster);
int WriteJpeg(std::FILE* file, const Raster& raster);
int WriteTiff(std::FILE* file, const Raster& raster);
int WriteGif(std::FILE* file, const Raster& raster);
int WriteBmp(std::FILE* file, const Raster& raster);

}  // namespace PdfSdk::detail
