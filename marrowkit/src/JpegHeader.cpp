/*
 * Checks that the data starts like a JPEG and walks its marker segments up to the first frame
 * header. It fills a PdfImage with the size, resolution and color space that the image dictionary
 * needs, and points it at the file so the bytes can be copied unchanged into a DCTDecode stream
 * later. Be16 reads the big-endian lengths and fields. IsStartOfFrame decides which marker ends
 * the walk, so only the start of the file has to be in data.
 */
#include <cmath>
#include <cstring>

#include "ImageSource.h"

namespace marrowkit {
namespace {

// The caller keeps at + 1 inside d; the result is 0..65535.
int Be16(const std::string& d, std::size_t at) {
  return (static_cast<unsigned char>(d[at]) << 8) | static_cast<unsigned char>(d[at + 1]);
}

bool IsStartOfFrame(int marker) {
  // SOF0-SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

// Reads what the image dictionary needs from the markers before the scan; the
// stream itself goes into the PDF byte for byte.
bool ReadJpeg(const std::string& path, const std::string& data, std::uint64_t fileSize,
              PdfImage& image) {
  // A JPEG begins with the SOI marker FF D8, and fewer than four bytes cannot hold SOI plus the
  // head of another marker.
  if (data.size() < 4 || static_cast<unsigned char>(data[0]) != 0xFF ||
      static_cast<unsigned char>(data[1]) != 0xD8)
    return false;
  bool adobe = false;
  int components = 0;
  std::size_t pos = 2;
  while (pos + 4 <= data.size()) {
    if (static_cast<unsigned char>(data[pos]) != 0xFF) return false;
    const int marker = static_cast<unsigned char>(data[pos + 1]);
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // TEM and RST0-RST7 stand alone with no length field, so only their two marker bytes are
    // skipped.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker. For example, length 16 at pos 2
    // gives a body at 6..19, and the next marker is at 20.
    const int length = Be16(data, pos + 2);
    const std::size_t body = pos + 4;
    if (length < 2 || body + length - 2 > data.size()) return false;
    // In JFIF APP0 the density unit is at body+7 (1 dots per inch, 2 dots per cm) and X/Y density
    // follow. For example, 118 dots/cm becomes 299.72 dpi. Unit 0 gives only an aspect ratio and
    // keeps the default resolution.
    if (marker == 0xE0 && length >= 14 && data.compare(body, 5, std::string("JFIF\0", 5)) == 0) {
      const int units = static_cast<unsigned char>(data[body + 7]);
      const int x = Be16(data, body + 8);
      const int y = Be16(data, body + 10);
      if (x > 0 && y > 0 && (units == 1 || units == 2)) {
        const double scale = units == 2 ? 2.54 : 1.0;
        image.xres = x * scale;
        image.yres = y * scale;
      }
    } else if (marker == 0xEE && length >= 14 && data.compare(body, 5, "Adobe") == 0) {
      adobe = true;
    } else if (IsStartOfFrame(marker)) {
      // A frame header body holds precision, height, width and component count in its first six
      // bytes.
      if (length < 8) return false;
      image.bitsPerComponent = static_cast<unsigned char>(data[body]);
      image.height = Be16(data, body + 1);
      image.width = Be16(data, body + 3);
      components = static_cast<unsigned char>(data[body + 5]);
      break;
    } else if (marker == 0xDA || marker == 0xD9) {
      return false;  // a scan before any frame header
    }
    pos = body + length - 2;
  }
  // Only 8-bit samples with a nonzero size pass. A walk that ran out of data before a frame header
  // set no size here.
  if (image.width <= 0 || image.height <= 0 || image.bitsPerComponent != 8) return false;
  switch (components) {
    case 1:
      image.colorSpace = "/DeviceGray";
      break;
    case 3:
      image.colorSpace = "/DeviceRGB";
      break;
    case 4:
      image.colorSpace = "/DeviceCMYK";
      // Adobe's CMYK JPEGs store inverted samples.
      if (adobe) image.decode = "[1 0 1 0 1 0 1 0]";
      break;
    default:
      return false;
  }
  // Setting dataFile and dataFileSize makes the PDF writer copy the file itself into the stream at
  // write time, so data can be just the file's start.
  image.filter = "/DCTDecode";
  image.dataFile = path;
  image.dataFileSize = fileSize;
  return true;
}

}  // namespace marrowkit
