/*
 * Decodes image files with MuPDF into plain 8-bit colour and alpha planes. The first bytes choose
 * the loader: TIFF and BMP use MuPDF's multi-image loaders, which take an index, and any other
 * format goes through the generic path as a single image. Each MuPDF call runs inside fz_try. The
 * error text is copied out, and a C++ exception is thrown only after the try block has ended.
 */
#include "ImageDecode.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Context.h"

namespace PdfSdk::detail {
namespace {

enum class Kind { Tiff, Bmp, Other };

// TIFF and BMP files may hold several images, which MuPDF loads by index.
Kind KindOf(const std::uint8_t* data, std::size_t size) {
  // These are the two TIFF byte-order headers; data shorter than 4 bytes falls through to the BMP
  // check or to Other.
  if (size >= 4 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0))
    return Kind::Tiff;
  if (size >= 2 && data[0] == 'B' && (data[1] == 'M' || data[1] == 'A')) return Kind::Bmp;
  return Kind::Other;
}

// Drops pix when it leaves scope, so DecodeImage releases the pixmap both when it returns and when
// it throws.
struct PixmapHandle {
  fz_context* ctx;
  fz_pixmap* pix;
  ~PixmapHandle() { fz_drop_pixmap(ctx, pix); }
};

[[noreturn]] void ThrowUndecodable(const char* reason) {
  throw std::runtime_error(std::string("the image cannot be decoded: ") + reason);
}

// Gray, RGB and CMYK stay as they are; everything else becomes RGB.
bool KeepsColorspace(fz_context* ctx, fz_colorspace* cs) {
  return fz_colorspace_is_gray(ctx, cs) || fz_colorspace_is_rgb(ctx, cs) ||
         fz_colorspace_is_cmyk(ctx, cs);
}

DecodedImage Unpack(const fz_pixmap* pix, int xres, int yres) {
  DecodedImage out;
  const int colorants = pix->n - pix->alpha;
  out.info = {pix->w, pix->h, colorants, xres, yres};
  // Computed in size_t, so the width times height of a large image does not overflow int before
  // the buffers are sized.
  const std::size_t pixels = std::size_t(pix->w) * pix->h;
  out.color.resize(pixels * colorants);
  if (pix->alpha) out.alpha.resize(pixels);
  bool opaque = true;
  std::uint8_t* color = out.color.data();
  for (int y = 0; y < pix->h; ++y) {
    const std::uint8_t* src = pix->samples + std::ptrdiff_t(y) * pix->stride;
    for (int x = 0; x < pix->w; ++x, src += pix->n) {
      if (!pix->alpha) {
        std::memcpy(color, src, colorants);
        color += colorants;
        continue;
      }
      // MuPDF keeps colour premultiplied by alpha.
      const int a = src[colorants];
      // Undoes the premultiplication with rounding, clamped to 255: alpha 128 and a stored 64 give
      // (64*255+64)/128 = 128. A fully transparent pixel gets colour 0.
      for (int c = 0; c < colorants; ++c)
        *color++ =
            a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (src[c] * 255 + a / 2) / a));
      out.alpha[std::size_t(y) * pix->w + x] = static_cast<std::uint8_t>(a);
      opaque = opaque && a == 255;
    }
  }
  // Every alpha value was 255, so the alpha plane is emptied, as the header promises for opaque
  // images.
  if (opaque) out.alpha.clear();
  return out;
}

}  // namespace

int CountImages(const std::uint8_t* data, std::size_t size) {
  fz_context* ctx = ThreadContext();
  int count = 0;
  // fz_try is built on setjmp, and fz_var keeps the values assigned inside it valid on the catch
  // path.
  fz_var(count);
  fz_try(ctx) {
    switch (KindOf(data, size)) {
      case Kind::Tiff:
        count = fz_load_tiff_subimage_count(ctx, data, size);
        break;
      case Kind::Bmp:
        count = fz_load_bmp_subimage_count(ctx, data, size);
        break;
      case Kind::Other:
        // A single-image format counts as 1 when MuPDF recognises its header and as 0 otherwise;
        // data under 8 bytes is never probed.
        count = size >= 8 && fz_recognize_image_format(ctx, const_cast<std::uint8_t*>(data)) != 0;
        break;
    }
  }
  fz_catch(ctx) { count = 0; }
  return count;
}

DecodedImage DecodeImage(const std::uint8_t* data, std::size_t size, int index) {
  fz_context* ctx = ThreadContext();
  const Kind kind = KindOf(data, size);
  fz_buffer* buffer = nullptr;
  fz_image* image = nullptr;
  fz_pixmap* pix = nullptr;
  int xres = 0;
  int yres = 0;
  int failed = 0;
  char reason[256] = "";
  fz_var(buffer);
  fz_var(image);
  fz_var(pix);
  fz_var(xres);
  fz_var(yres);
  fz_var(failed);
  fz_try(ctx) {
    if (kind == Kind::Tiff) {
      pix = fz_load_tiff_subimage(ctx, data, size, index);
    } else if (kind == Kind::Bmp) {
      pix = fz_load_bmp_subimage(ctx, data, size, index);
    } else {
      // A generic format holds one image, so any other index fails in the same way as a missing
      // TIFF page.
      if (index != 0) fz_throw(ctx, FZ_ERROR_GENERIC, "no image %d in the file", index);
      buffer = fz_new_buffer_from_shared_data(ctx, data, size);
      image = fz_new_image_from_buffer(ctx, buffer);
      pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
      xres = image->xres;
      yres = image->yres;
    }
    // The TIFF and BMP loaders keep the resolution on the pixmap, while the generic path took it
    // from the image.
    if (kind != Kind::Other) {
      xres = pix->xres;
      yres = pix->yres;
    }
    if (pix->colorspace == nullptr) fz_throw(ctx, FZ_ERROR_GENERIC, "image without colours");
    // Indexed pixels are expanded to their base colour space first, so the check below sees the
    // real colour space.
    if (fz_colorspace_is_indexed(ctx, pix->colorspace)) {
      fz_pixmap* base = fz_convert_indexed_pixmap_to_base(ctx, pix);
      fz_drop_pixmap(ctx, pix);
      pix = base;
    }
    if (!KeepsColorspace(ctx, pix->colorspace)) {
      fz_pixmap* rgb = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr,
                                         fz_default_color_params, 1);
      fz_drop_pixmap(ctx, pix);
      pix = rgb;
    }
  }
  // The image and the buffer are needed only to produce the pixmap, so both are dropped on either
  // path; pix is kept.
  fz_always(ctx) {
    fz_drop_image(ctx, image);
    fz_drop_buffer(ctx, buffer);
  }
  fz_catch(ctx) {
    // The caught message belongs to the context, so it is copied out before the catch block is
    // left.
    fz_strlcpy(reason, fz_caught_message(ctx), sizeof reason);
    failed = 1;
  }
  // Ownership is taken only after fz_try has ended, so the C++ throw below does not unwind through
  // MuPDF's setjmp frames and pix is still dropped.
  PixmapHandle held{ctx, pix};
  if (failed) ThrowUndecodable(reason);
  return Unpack(pix, xres, yres);
}

ImageInfo ProbeImage(const std::uint8_t* data, std::size_t size) {
  fz_context* ctx = ThreadContext();
  fz_buffer* buffer = nullptr;
  fz_image* image = nullptr;
  ImageInfo info;
  int failed = 0;
  char reason[256] = "";
  fz_var(buffer);
  fz_var(image);
  fz_var(info);
  fz_var(failed);
  fz_try(ctx) {
    // Only an fz_image is made and no pixmap is requested, so the size and resolution come without
    // decoding pixels, where MuPDF can defer that.
    buffer = fz_new_buffer_from_shared_data(ctx, data, size);
    image = fz_new_image_from_buffer(ctx, buffer);
    info.width = image->w;
    info.height = image->h;
    info.components = image->n;
    info.xres = image->xres;
    info.yres = image->yres;
  }
  fz_always(ctx) {
    fz_drop_image(ctx, image);
    fz_drop_buffer(ctx, buffer);
  }
  fz_catch(ctx) {
    fz_strlcpy(reason, fz_caught_message(ctx), sizeof reason);
    failed = 1;
  }
  if (failed) ThrowUndecodable(reason);
  return info;
}

}  // namespace PdfSdk::detail
