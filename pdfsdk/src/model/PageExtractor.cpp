/*
 * Builds one page's model from a display list that is parsed once and run several times. A first
 * text pass counts which way the characters run. If one direction clearly dominates, the page
 * matrix is turned and the text pass is run again. The same matrix then places the characters, the
 * internal links and the graphics, so all of them share the model's space. Images are collected as
 * references during the graphics run and encoded only afterwards, each one on its own, so an image
 * that fails is simply left out.
 */
#include "model/PageExtractor.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "model/BitmapFontText.h"
#include "model/FontProgram.h"
#include "model/GraphicsDevice.h"

namespace PdfSdk::Model {
namespace {

// Images are kept at no more than this resolution of their placed size.
constexpr float kMaxImageDpi = 300.f;

// Drops the text page on scope exit. RunText sets page inside the MuPDF try, so a page made before
// a failure is still released.
struct TextHolder {
  fz_context* ctx;
  fz_stext_page* page = nullptr;
  ~TextHolder() { fz_drop_stext_page(ctx, page); }
};

[[noreturn]] void Fail(const char* what, const char* reason) {
  throw std::runtime_error(std::string(what) + ": " + reason);
}

// The text page covers exactly the transformed page area. The mediabox clip drops characters
// outside it, and whitespace is kept so word gaps survive.
void RunText(fz_context* ctx, fz_display_list* list, fz_matrix ctm, fz_rect area, TextHolder& out) {
  RunDisplayList(ctx, list, ctm, "cannot extract the text", [ctx, area, &out] {
    out.page = fz_new_stext_page(ctx, area);
    fz_stext_options opts{};
    opts.flags = FZ_STEXT_PRESERVE_WHITESPACE | FZ_STEXT_MEDIABOX_CLIP;
    return fz_new_stext_device(ctx, out.page, &opts);
  });
}

void RunGraphics(fz_context* ctx, fz_display_list* list, fz_matrix ctm, bool images,
                 GraphicsCollector& out) {
  RunDisplayList(ctx, list, ctm, "cannot read the graphics",
                 [ctx, images, &out] { return out.NewDevice(ctx, images); });
}

// Rotation (degrees) that turns the page's dominant writing direction into
// left-to-right, so sideways pages read like upright ones.
int DominantTurn(const fz_stext_page* text) {
  // Each line adds its character count to one of four directions, chosen by the larger component
  // of its direction vector. For example, dx=0.2 and dy=0.9 counts as down.
  int counts[4] = {0, 0, 0, 0};  // right, down, left, up
  for (const fz_stext_block* b = text->first_block; b; b = b->next) {
    if (b->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (const fz_stext_line* l = b->u.t.first_line; l; l = l->next) {
      int n = 0;
      for (const fz_stext_char* c = l->first_char; c; c = c->next) ++n;
      const float dx = l->dir.x, dy = l->dir.y;
      const int k = std::fabs(dx) >= std::fabs(dy) ? (dx >= 0 ? 0 : 2) : (dy >= 0 ? 1 : 3);
      counts[k] += n;
    }
  }
  int best = 0;
  for (int k = 1; k < 4; ++k)
    if (counts[k] > counts[best]) best = k;
  // A direction other than right wins only with more than twice the right-running characters. With
  // 100 right and 300 down, 300 > 200 gives -90. With 150 right and 250 down, the page stays
  // unturned.
  static const int kTurn[4] = {0, -90, 180, 90};
  return counts[best] > 2 * counts[0] ? kTurn[best] : 0;
}

// Copies the buffer's bytes into memory the model owns, so the MuPDF buffer can be dropped
// afterwards.
std::vector<std::uint8_t> BufferBytes(fz_context* ctx, fz_buffer* buf) {
  unsigned char* data = nullptr;
  const size_t len = fz_buffer_storage(ctx, buf, &data);
  return std::vector<std::uint8_t>(data, data + len);
}

// JPEG data that any reader shows as the PDF does: RGB or grey, no mask, no
// decode array.
bool PassThroughJpeg(fz_context* ctx, fz_image* image) {
  // Only images still held as their compressed JPEG stream qualify. A mask, a decode array, a
  // colour key or a zero colour_transform sends the image to the PNG path instead.
  fz_compressed_buffer* cbuf = fz_compressed_image_buffer(ctx, image);
  if (cbuf == nullptr || cbuf->params.type != FZ_IMAGE_JPEG || image->mask != nullptr ||
      image->use_decode || image->use_colorkey || cbuf->params.u.jpeg.color_transform == 0)
    return false;
  return image->colorspace != nullptr && (fz_colorspace_is_rgb(ctx, image->colorspace) ||
                                          fz_colorspace_is_gray(ctx, image->colorspace));
}

// Stencil masks (imagemask) are never encoded. Returning false leaves the image out of the page.
bool EncodeImage(fz_context* ctx, const PlacedImage& placed, bool pngOnly, Image& out) {
  fz_image* image = placed.image;
  if (image->imagemask) return false;
  if (!pngOnly && PassThroughJpeg(ctx, image)) {
    fz_compressed_buffer* cbuf = fz_compressed_image_buffer(ctx, image);
    out.format = "jpeg";
    out.data = BufferBytes(ctx, cbuf->buffer);
    out.pixelWidth = image->w;
    out.pixelHeight = image->h;
    return true;
  }
  // These are declared outside the try and marked with fz_var, so their values survive the longjmp
  // and can be released after an error.
  fz_pixmap* pix = nullptr;
  fz_pixmap* rgb = nullptr;
  fz_buffer* png = nullptr;
  bool failed = false;
  fz_var(failed);
  fz_var(pix);
  fz_var(rgb);
  fz_var(png);
  fz_try(ctx) {
    // The wanted size is the placed size at kMaxImageDpi. A 144-point-wide box asks for
    // 144*300/72+1 = 601 pixels, and the +1 keeps a zero-width box from asking for 0. The stored
    // pixel size is read from the pixmap that comes back.
    int w = static_cast<int>(placed.box.Width() * kMaxImageDpi / 72.f) + 1;
    int h = static_cast<int>(placed.box.Height() * kMaxImageDpi / 72.f) + 1;
    pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, &w, &h);
    fz_pixmap* src = pix;
    fz_colorspace* cs = fz_pixmap_colorspace(ctx, pix);
    // Anything other than RGB or grey, including a pixmap with no colour space, is converted to
    // RGB, keeping alpha, before PNG encoding.
    if (cs == nullptr || !(fz_colorspace_is_rgb(ctx, cs) || fz_colorspace_is_gray(ctx, cs))) {
      rgb = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr,
                              fz_default_color_params, 1);
      src = rgb;
    }
    png = fz_new_buffer_from_pixmap_as_png(ctx, src, fz_default_color_params);
    out.format = "png";
    out.pixelWidth = fz_pixmap_width(ctx, src);
    out.pixelHeight = fz_pixmap_height(ctx, src);
  }
  // Both pixmaps are dropped whether or not encoding succeeded. The PNG buffer outlives the try
  // because its bytes are copied below.
  fz_always(ctx) {
    fz_drop_pixmap(ctx, rgb);
    fz_drop_pixmap(ctx, pix);
  }
  fz_catch(ctx) { failed = true; }
  // The copy happens after the try, so a C++ allocation failure is never raised inside MuPDF's
  // setjmp frame.
  if (!failed) out.data = BufferBytes(ctx, png);
  fz_drop_buffer(ctx, png);
  return !failed;
}

Rect ToRect(fz_rect r) { return {r.x0, r.y0, r.x1, r.y1}; }

// Fonts are numbered per fz_font pointer in order of first use. Each new one appends a description
// to page.fonts, and characters store that index.
void CollectText(fz_context* ctx, const fz_stext_page* text, bool uprightOnly, Page& page) {
  struct Known {
    std::uint16_t index;
    BitmapFontText bitmap;
  };
  std::unordered_map<fz_font*, Known> fonts;
  // The returned reference stays valid as more fonts are added, because unordered_map never moves
  // its elements on rehash.
  auto fontOf = [&](fz_font* font) -> const Known& {
    auto it = fonts.find(font);
    if (it != fonts.end()) return it->second;
    page.fonts.push_back(DescribeFont(ReadFontFacts(ctx, font)));
    const auto index = static_cast<std::uint16_t>(page.fonts.size() - 1);
    return fonts.emplace(font, Known{index, BitmapFontText(font)}).first->second;
  };
  for (const fz_stext_block* b = text->first_block; b; b = b->next) {
    if (b->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (const fz_stext_line* l = b->u.t.first_line; l; l = l->next) {
      // Only horizontal-writing lines (wmode 0) that do not run left to right are skipped.
      // Vertical-writing lines are always kept.
      if (uprightOnly && l->wmode == 0 && !Upright(l->dir.x, l->dir.y)) continue;
      TextLine line;
      for (const fz_stext_char* c = l->first_char; c; c = c->next) {
        const Known& font = fontOf(c->font);
        Char ch;
        ch.code = static_cast<char32_t>(c->c);
        ch.box = ToRect(fz_rect_from_quad(c->quad));
        ch.baseline = c->origin.y;
        ch.size = c->size;
        ch.font = font.index;
        // Only the low 24 bits are kept, giving 0xRRGGBB.
        ch.color = static_cast<std::uint32_t>(c->color) & 0xFFFFFF;
        // The line box takes the whole glyph box before any ligature split, so splitting never
        // changes it.
        line.box.Include(ch.box);
        const std::u32string decoded = font.bitmap.Decode(ch.code);
        // An empty decoding means the font's glyph is not remapped, and the character is kept as
        // MuPDF reported it.
        if (decoded.empty()) {
          line.chars.push_back(ch);
          continue;
        }
        // A ligature's glyph shares its width among its letters, as MuPDF
        // does for fonts that name their ligatures.
        const Rect whole = ch.box;
        // For example, a glyph spanning x 10 to 22 that decodes to three letters gives boxes
        // 10–14, 14–18 and 18–22. The last one takes whole.x1 exactly, so rounding leaves no gap.
        const float step = whole.Width() / static_cast<float>(decoded.size());
        for (size_t i = 0; i < decoded.size(); ++i) {
          ch.code = decoded[i];
          ch.box.x0 = whole.x0 + step * static_cast<float>(i);
          ch.box.x1 = i + 1 == decoded.size() ? whole.x1 : ch.box.x0 + step;
          line.chars.push_back(ch);
        }
      }
      // Lines whose characters were all skipped add nothing.
      if (!line.chars.empty()) page.lines.push_back(std::move(line));
    }
  }
}

// The page's links to places in the same document, into page space by ctm.
// A page whose links cannot be read has none: they only add to the text.
std::vector<Link> LoadLinks(fz_context* ctx, fz_document* doc, int index, fz_matrix ctm,
                            float originY) {
  std::vector<Link> out;
  // The loop below stops at capacity, so push_back never reallocates inside the MuPDF try. A page
  // keeps at most that many links.
  out.reserve(1024);  // more than a dense index page holds
  fz_page* page = nullptr;
  fz_link* links = nullptr;
  fz_var(page);
  fz_var(links);
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, index);
    links = fz_load_links(ctx, page);
    for (fz_link* l = links; l != nullptr && out.size() < out.capacity(); l = l->next) {
      // Links without a URI and links that leave the document are skipped.
      if (l->uri == nullptr || fz_is_external_link(ctx, l->uri)) continue;
      float x = 0, y = 0;
      const int target =
          fz_page_number_from_location(ctx, doc, fz_resolve_link(ctx, doc, l->uri, &x, &y));
      // Targets MuPDF cannot map to a page number are skipped rather than failing the page.
      if (target < 0) continue;
      const fz_rect box = fz_transform_rect(l->rect, ctm);
      // The vector has room: no allocation (and no C++ exception) inside the try.
      out.push_back(
          {{box.x0, box.y0, box.x1, box.y1}, target + 1, std::isfinite(y) ? y - originY : 0.f});
    }
  }
  fz_always(ctx) {
    fz_drop_link(ctx, links);
    fz_drop_page(ctx, page);
  }
  // Any error discards every link gathered so far, not just the failing one.
  fz_catch(ctx) { out.clear(); }
  return out;
}

}  // namespace

// Loads the page only long enough to record its bounds, its inherited /Rotate (left at 0 when the
// document is not a PDF) and its display list. Only the display list is kept.
PageDisplayList::PageDisplayList(fz_context* ctx, fz_document* doc, int index) : ctx_(ctx) {
  fz_page* page = nullptr;
  // The message is copied into a local buffer inside the catch, and the C++ exception is thrown
  // only after the MuPDF try has finished.
  char reason[256] = "";
  bool failed = false;
  fz_var(failed);
  fz_var(page);
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, index);
    bounds_ = fz_bound_page(ctx, page);
    if (pdf_page* p = pdf_page_from_fz_page(ctx, page))
      rotation_ = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, p->obj, PDF_NAME(Rotate)));
    list_ = fz_new_display_list_from_page(ctx, page);
  }
  fz_always(ctx) { fz_drop_page(ctx, page); }
  fz_catch(ctx) {
    failed = true;
    fz_strlcpy(reason, fz_caught_message(ctx), sizeof reason);
  }
  if (failed) Fail("cannot read the page", reason);
}

PageDisplayList::~PageDisplayList() { fz_drop_display_list(ctx_, list_); }

// Worked example: bounds 0,0,612,792 with turn -90. Rotating maps the rect to 0,-612,792,0, and
// the final translate moves its top left to 0,0, giving a page 792 wide and 612 high.
fz_matrix PageMatrix(fz_rect bounds, int turn) {
  const fz_matrix origin = fz_translate(-bounds.x0, -bounds.y0);
  if (turn == 0) return origin;
  const fz_matrix rot = fz_rotate(static_cast<float>(turn));
  const fz_rect turned = fz_transform_rect(fz_transform_rect(bounds, origin), rot);
  return fz_concat(fz_concat(origin, rot), fz_translate(-turned.x0, -turned.y0));
}

// Text is run first at turn 0 only to choose the turn. When a turn is needed, the second pass's
// page is swapped into text, and the first one is dropped with again at the end of the block.
Page ExtractPage(fz_context* ctx, fz_document* doc, int index, const ExtractOptions& options) {
  Page page;
  page.number = index + 1;
  const PageDisplayList list(ctx, doc, index);
  page.rotation = list.Rotation();
  const fz_rect bounds = list.Bounds();

  fz_matrix ctm = PageMatrix(bounds, 0);
  fz_rect area = fz_transform_rect(bounds, ctm);
  TextHolder text{ctx};
  RunText(ctx, list.List(), ctm, area, text);
  if (const int turn = DominantTurn(text.page); turn != 0) {
    page.turn = turn;
    ctm = PageMatrix(bounds, turn);
    area = fz_transform_rect(bounds, ctm);
    TextHolder again{ctx};
    RunText(ctx, list.List(), ctm, area, again);
    std::swap(text.page, again.page);
  }
  // Width and height come from the turned area, so a sideways page reports its upright size.
  page.width = area.x1 - area.x0;
  page.height = area.y1 - area.y0;
  CollectText(ctx, text.page, options.uprightTextOnly, page);
  // Links use the final matrix, so their boxes line up with the characters.
  page.links = LoadLinks(ctx, doc, index, ctm, bounds.y0);

  // The clip is the page area in model space, so the collector keeps nothing outside it.
  GraphicsCollector graphics;
  graphics.clip = area;
  RunGraphics(ctx, list.List(), ctm, options.images, graphics);
  page.rules = std::move(graphics.rules);
  page.fills = std::move(graphics.fills);
  page.drawings = std::move(graphics.drawings);
  // Encoding runs after the graphics pass has finished. An image that cannot be encoded is left
  // out and does not fail the page.
  for (const PlacedImage& placed : graphics.images) {
    Image image;
    image.box = placed.box;
    if (EncodeImage(ctx, placed, options.pngOnly, image)) page.images.push_back(std::move(image));
  }
  return page;
}

}  // namespace PdfSdk::Model
