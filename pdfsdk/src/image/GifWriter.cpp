/*
 * Writes a raster as a single-image GIF through giflib. Palettise first turns it into one palette
 * index per pixel and a 256-entry colour map; EGifOpen then writes through WriteToStream to the
 * FILE passed as user data. The screen descriptor carries the map as the global palette, the image
 * descriptor has no local map, and rows follow one line at a time. ColorMap frees the map on every
 * return path.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "image/ImageEncoders.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Status.h"

namespace PdfSdk::detail {
namespace {

// Returns the byte count fwrite wrote, which giflib compares with the length it asked for.
int WriteToStream(GifFileType* gif, const GifByteType* data, int length) {
  return static_cast<int>(std::fwrite(data, 1, length, static_cast<std::FILE*>(gif->UserData)));
}

struct ColorMap {
  ColorMapObject* map;
  ~ColorMap() {
    if (map != nullptr) GifFreeMapObject(map);
  }
};

// Reduces the raster to at most 256 colours: gray maps one to one, colour
// goes through giflib's median-cut quantiser.
bool Palettise(const Raster& raster, std::vector<GifByteType>& indices, ColorMap& colors) {
  // One index byte per pixel, rows packed with no padding.
  const std::size_t pixels = static_cast<std::size_t>(raster.width) * raster.height;
  indices.resize(pixels);
  if (raster.components == 1) {
    colors.map = GifMakeMapObject(256, nullptr);
    if (colors.map == nullptr) return false;
    for (int i = 0; i < 256; ++i) {
      colors.map->Colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i),
                               static_cast<GifByteType>(i)};
    }
    for (int y = 0; y < raster.height; ++y) {
      // Gray samples serve as indices directly, since palette entry i is gray i.
      std::copy_n(raster.Row(y), raster.width, indices.begin() + std::size_t(y) * raster.width);
    }
    return true;
  }
  // Colour rasters are read as three bytes per pixel and split into planes, the form
  // GifQuantizeBuffer takes.
  std::vector<GifByteType> r(pixels), g(pixels), b(pixels);
  for (int y = 0; y < raster.height; ++y) {
    const std::uint8_t* p = raster.Row(y);
    for (int x = 0; x < raster.width; ++x, p += 3) {
      const std::size_t i = std::size_t(y) * raster.width + x;
      r[i] = p[0];
      g[i] = p[1];
      b[i] = p[2];
    }
  }
  colors.map = GifMakeMapObject(256, nullptr);
  if (colors.map == nullptr) return false;
  // Size is the colour count the quantiser may use, passed by address.
  int size = 256;
  return GifQuantizeBuffer(raster.width, raster.height, &size, r.data(), g.data(), b.data(),
                           indices.data(), colors.map->Colors) == GIF_OK;
}

}  // namespace

// GIF has no resolution field: the file carries pixels only.
int WriteGif(std::FILE* file, const Raster& raster) {
  // GIF stores width and height in 16-bit fields.
  if (raster.HasAlpha() || raster.width > 65535 || raster.height > 65535) return StatusCode::Failed;
  std::vector<GifByteType> indices;
  ColorMap colors{nullptr};
  if (!Palettise(raster, indices, colors)) {
    WriteLog("GIF writer: cannot quantise the image");
    return StatusCode::Failed;
  }
  int error = 0;
  GifFileType* gif = EGifOpen(file, WriteToStream, &error);
  if (gif == nullptr) return StatusCode::Failed;
  // Cleared so that an errno set during the writes below can be told apart from an old one.
  errno = 0;
  bool ok = EGifPutScreenDesc(gif, raster.width, raster.height, 8, 0, colors.map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, raster.width, raster.height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < raster.height; ++y)
    ok = EGifPutLine(gif, indices.data() + std::size_t(y) * raster.width, raster.width) == GIF_OK;
  // Taken before EGifCloseFile, which could overwrite errno.
  const int writeErrno = errno;
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) {
    WriteLog(std::string("GIF writer: ") + GifErrorString(error));
    // A failed write reports its errno; a giflib error without one reports Failed.
    return writeErrno != 0 ? StatusCode::FromErrno(writeErrno) : StatusCode::Failed;
  }
  return StatusCode::Success;
}

}  // namespace PdfSdk::detail
