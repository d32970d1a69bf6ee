/*
 * Rasterizes rectangular areas of one page into PNG images. RenderAreas builds the page's display
 * list once, derives the page matrix from its bounds and turn, then renders each area through that
 * matrix into a pixmap covering only that area. An area that rounds to no pixels, or whose PNG
 * encoding fails, comes back with only its box set.
 */
#include "model/AreaRenderer.h"

#include "model/Holders.h"
#include "model/PageExtractor.h"

namespace PdfSdk::Model {
namespace {

// Renders one area; throws std::runtime_error on MuPDF failures.
Image Render(fz_context* ctx, const PageDisplayList& list, fz_matrix ctm, const Rect& area,
             float dpi) {
  Image out;
  out.box = area;
  // Points are 1/72 inch, so at 144 dpi a 100-point-wide area becomes 200 pixels.
  const fz_matrix scale = fz_scale(dpi / 72.f, dpi / 72.f);
  const fz_irect pixels =
      fz_round_rect(fz_transform_rect({area.x0, area.y0, area.x1, area.y1}, scale));
  if (fz_is_empty_irect(pixels)) return out;
  PixmapHolder pix{ctx};
  BufferHolder png{ctx};
  // The draw device clips to the pixmap, which covers the area alone.
  RunDisplayList(ctx, list.List(), fz_concat(ctm, scale), "cannot draw the figure", [&] {
    pix.ptr = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), pixels, nullptr, 1);
    // The pixmap has alpha, so clearing leaves undrawn pixels transparent.
    fz_clear_pixmap(ctx, pix.ptr);
    return fz_new_draw_device(ctx, fz_identity, pix.ptr);
  });
  fz_try(ctx) { png.ptr = fz_new_buffer_from_pixmap_as_png(ctx, pix.ptr, fz_default_color_params); }
  fz_catch(ctx) { return out; }
  unsigned char* data = nullptr;
  const size_t len = fz_buffer_storage(ctx, png.ptr, &data);
  out.format = "png";
  out.data.assign(data, data + len);
  out.pixelWidth = fz_pixmap_width(ctx, pix.ptr);
  out.pixelHeight = fz_pixmap_height(ctx, pix.ptr);
  return out;
}

}  // namespace

std::vector<Image> RenderAreas(fz_context* ctx, fz_document* doc, int index, int turn,
                               const std::vector<Rect>& areas, float dpi) {
  std::vector<Image> out;
  // Returns before the page's display list is built.
  if (areas.empty()) return out;
  const PageDisplayList list(ctx, doc, index);
  const fz_matrix ctm = PageMatrix(list.Bounds(), turn);
  for (const Rect& area : areas) out.push_back(Render(ctx, list, ctm, area, dpi));
  return out;
}

}  // namespace PdfSdk::Model
