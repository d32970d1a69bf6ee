#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>

#include "image/ImageEncoders.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Status.h"

namespace PdfSdk::detail {
namespace {

struct PngErrorState {
  int savedErrno = 0;
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  state->savedErrno = errno;
  WriteLog(std::string("PNG writer: ") + message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp message) {
  WriteLog(std::string("PNG writer warning: ") + message);
}

int ColorType(int components) {
  switch (components) {
    case 1:
      return PNG_COLOR_TYPE_GRAY;
    case 2:
      return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 4:
      return PNG_COLOR_TYPE_RGB_ALPHA;
    default:
      return PNG_COLOR_TYPE_RGB;
  }
}

}  // namespace

// Rendered pages are mostly flat areas: the fastest zlib level without a
// prediction filter keeps them smaller than the usual adaptive filtering
// does, at a fraction of the time. Photographs get the Up filter.
int WritePng(std::FILE* file, const Raster& raster) {
  PngErrorState state;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
  if (png == nullptr) return StatusCode::Failed;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return StatusCode::Failed;
  }
  // Nothing with a destructor lives between here and the writes: libpng
  // reports errors with longjmp.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return state.savedErrno != 0 ? StatusCode::FromErrno(state.savedErrno) : StatusCode::Failed;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, raster.width, raster.height, 8, ColorType(raster.components),
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const auto perMetre = static_cast<png_uint_32>(std::lround(raster.dpi / 0.0254));
  png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE,
                 raster.continuousTone ? PNG_FILTER_UP : PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < raster.height; ++y) png_write_row(png, raster.Row(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return StatusCode::Success;
}

}  // namespace PdfSdk::detail
