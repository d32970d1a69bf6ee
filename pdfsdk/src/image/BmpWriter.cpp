/*
 * Writes a raster as an uncompressed BMP: a 14-byte file header, a 40-byte info header, a
 * 256-entry palette for gray, then pixel rows from the bottom up, each padded to four bytes.
 * Rasters with alpha are refused, and a file larger than the 32-bit size field can hold fails
 * before anything is written.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image/ImageEncoders.h"
#include "pdfsdk/Status.h"

namespace PdfSdk::detail {
namespace {

// Put16 and Put32 append values little-endian, the byte order BMP headers use.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

// Uncompressed bottom-up BMP: 24-bit BGR for colour, 8-bit with a gray
// palette for gray.
int WriteBmp(std::FILE* file, const Raster& raster) {
  if (raster.HasAlpha()) return StatusCode::Failed;
  const bool gray = raster.components == 1;
  const std::uint32_t paletteBytes = gray ? 256 * 4 : 0;
  // Rows are padded to a multiple of four bytes: 10 RGB pixels take 30 bytes, rounded up to 32.
  const std::uint32_t rowBytes =
      (static_cast<std::uint32_t>(raster.width) * (gray ? 1 : 3) + 3) & ~3u;
  const std::uint64_t imageBytes = std::uint64_t(rowBytes) * raster.height;
  const std::uint32_t offset = 14 + 40 + paletteBytes;
  // The file size must fit the header's 32-bit field.
  if (offset + imageBytes > 0xFFFFFFFFull) return StatusCode::Failed;
  // Dots per inch to pixels per metre: 150 dpi gives 150 / 0.0254 = 5905.5, rounded to 5906.
  const auto perMetre = static_cast<std::uint32_t>(std::lround(raster.dpi / 0.0254));

  std::vector<std::uint8_t> header;
  header.reserve(offset);
  header.push_back('B');
  header.push_back('M');
  Put32(header, offset + static_cast<std::uint32_t>(imageBytes));
  Put32(header, 0);
  Put32(header, offset);
  Put32(header, 40);
  Put32(header, raster.width);
  Put32(header, raster.height);  // positive: rows bottom-up
  Put16(header, 1);
  Put16(header, gray ? 8 : 24);
  Put32(header, 0);  // BI_RGB
  Put32(header, static_cast<std::uint32_t>(imageBytes));
  Put32(header, perMetre);
  Put32(header, perMetre);
  Put32(header, gray ? 256 : 0);
  Put32(header, 0);
  // Entry i holds gray i in blue, green and red, with a zero reserved byte.
  for (std::uint32_t i = 0; gray && i < 256; ++i) Put32(header, i * 0x010101u);
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size())
    return StatusCode::FromErrno(errno);

  // Zero-filled once, so the padding bytes stay 0 in every row.
  std::vector<std::uint8_t> row(rowBytes, 0);
  // The last raster row is written first, as a positive height requires.
  for (int y = raster.height - 1; y >= 0; --y) {
    const std::uint8_t* src = raster.Row(y);
    if (gray) {
      std::copy_n(src, raster.width, row.begin());
    } else {
      for (int x = 0; x < raster.width; ++x) {
        // Swaps the RGB samples into the BGR order of the file.
        row[3 * x] = src[3 * x + 2];
        row[3 * x + 1] = src[3 * x + 1];
        row[3 * x + 2] = src[3 * x];
      }
    }
    if (std::fwrite(row.data(), 1, rowBytes, file) != rowBytes) return StatusCode::FromErrno(errno);
  }
  return StatusCode::Success;
}

}  // namespace PdfSdk::detail
