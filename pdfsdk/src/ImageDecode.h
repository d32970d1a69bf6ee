#pragma once
// Image decoding on MuPDF's loaders, for code outside libpdfsdk.so that may
// not call MuPDF itself (the tool library). Handles TIFF (every page), BMP
// and its variants, JPEG 2000, PNG, JPEG and the other formats MuPDF reads.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace PdfSdk::detail {

struct ImageInfo {
  int width = 0;
  int height = 0;
  int components = 0;  // colour components: 1 gray, 3 RGB, 4 CMYK
  int xres = 0;        // dots per inch; 0 when the file does not say
  int yres = 0;
};

struct DecodedImage {
  ImageInfo info;
  std::vector<std::uint8_t> color;  // 8-bit samples, components per pixel
  std::vector<std::uint8_t> alpha;  // one sample per pixel; empty when opaque
};

// How many images the data holds: the pages of a TIFF, 1 for single-image
// formats, 0 when MuPDF cannot read it.
int CountImages(const std::uint8_t* data, std::size_t size);

// Decodes image index (0-based). Colour spaces other than gray, RGB and CMYK
// become RGB; alpha comes back unpremultiplied. Throws std::runtime_error
// when the data does not decode.
DecodedImage DecodeImage(const std::uint8_t* data, std::size_t size, int index);

// The size, components and resolution of a single-image file without
// decoding its pixels where the format allows. Throws std::runtime_error.
ImageInfo ProbeImage(const std::uint8_t* data, std::size_t size);

}  // namespace PdfSdk::detail
