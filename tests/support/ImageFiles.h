#pragma once
// Independent readers and writers of image files for the tests: libpng,
// TurboJPEG, libtiff, giflib and OpenJPEG directly, never the code under test.
#include <string>
#include <vector>

#include "PdfFixtures.h"

namespace testsupport {

struct ImageHeader {
  int width = 0;
  int height = 0;
  double dpi = 0;  // 0 when the file records none
};

// Reads the size and resolution of a PNG, JPEG, TIFF, BMP or GIF file
// (chosen by its extension). Throws when the file does not decode.
ImageHeader ReadImageHeader(const std::string& path);

// Decodes a PNG into 8-bit samples (1-4 channels as stored).
struct PngPixels {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<std::uint8_t> samples;
};
PngPixels ReadPng(const std::string& path);

// Writers for the images-to-PDF tests. dpi 0 writes no resolution.
void WritePng(const std::string& path, const TestImage& image, int dpi);
void WriteJpeg(const std::string& path, const TestImage& image, int dpi);
void WriteCmykJpeg(const std::string& path, int width, int height);
// One page per image, each with its own resolution.
void WriteTiff(const std::string& path, const std::vector<TestImage>& pages,
               const std::vector<int>& dpis);
void WriteBmp(const std::string& path, const TestImage& image, int dpi);
void WriteJp2(const std::string& path, const TestImage& image, bool codestream);

}  // namespace testsupport
