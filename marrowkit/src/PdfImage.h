#pragma once
// One image as it goes into the PDF: its stream data already in a PDF filter's
// encoding, with what the image dictionary needs to say about it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace marrowkit {

struct PdfImage {
  int width = 0;
  int height = 0;
  int bitsPerComponent = 8;
  // "/DeviceGray", "/DeviceRGB", "/DeviceCMYK", an Indexed array in PDF
  // syntax, or empty to let a JPEG 2000 stream name its own.
  std::string colorSpace;
  std::string filter;       // "/DCTDecode", "/JPXDecode", "/FlateDecode"
  std::string decodeParms;  // a dictionary in PDF syntax, or empty
  std::string decode;       // a Decode array in PDF syntax, or empty
  double xres = 72;         // dots per inch: the page size follows from them
  double yres = 72;
  // The stream data: either in memory or the unchanged bytes of a file.
  std::string data;
  std::string dataFile;
  std::uint64_t dataFileSize = 0;
  std::shared_ptr<PdfImage> softMask;  // 8-bit gray alpha, same size
};

// Flate-compresses rows with the PNG "Up" predictor (DecodeParms Predictor 15).
void CompressRows(PdfImage& image, const std::uint8_t* samples, int components);

}  // namespace marrowkit
