/*
 * Collects a page's graphics into a GraphicsCollector through a MuPDF device whose callbacks fill
 * the collector's vectors. Each fill, stroke, shading and stencil mask records its visible box as
 * a drawing. Paths are also walked into straight polylines: thin axis-aligned rectangles and
 * stroke segments become rules, and larger filled rectangles become fills. Placed images are kept
 * with a reference when requested. NewDevice must run first, since it stores the context the
 * destructor uses and gives the device a raw pointer to the collector.
 */
#include "model/GraphicsDevice.h"

#include <cmath>

namespace PdfSdk::Model {
namespace {

// Rules are at most this thick; thicker fills are boxes or shading.
constexpr float kMaxRuleThickness = 3.0f;
constexpr float kMinRuleLength = 3.0f;

// super comes first so that the fz_device* MuPDF passes back can be cast to Device* to reach the
// collector.
struct Device {
  fz_device super;
  GraphicsCollector* owner;
};

struct Polyline {
  std::vector<fz_point> points;
  bool closed = false;
};

// current tracks the pen from (0,0), so a LineTo without a preceding MoveTo begins a polyline
// there.
struct Walk {
  std::vector<Polyline> lines;
  bool curves = false;
  fz_point current{0, 0};
  void Start(float x, float y) {
    lines.emplace_back();
    lines.back().points.push_back({x, y});
    current = {x, y};
  }
};

void MoveTo(fz_context*, void* arg, float x, float y) { static_cast<Walk*>(arg)->Start(x, y); }
void LineTo(fz_context*, void* arg, float x, float y) {
  auto* w = static_cast<Walk*>(arg);
  if (w->lines.empty()) w->Start(w->current.x, w->current.y);
  w->lines.back().points.push_back({x, y});
  w->current = {x, y};
}
// A curve ends the straight polyline; the next segment starts where it ended.
void CurveTo(fz_context*, void* arg, float, float, float, float, float x3, float y3) {
  auto* w = static_cast<Walk*>(arg);
  w->curves = true;
  w->Start(x3, y3);
}
void ClosePath(fz_context*, void* arg) {
  auto* w = static_cast<Walk*>(arg);
  if (!w->lines.empty()) {
    w->lines.back().closed = true;
    w->current = w->lines.back().points.front();
  }
}
void RectTo(fz_context*, void* arg, float x0, float y0, float x1, float y1) {
  auto* w = static_cast<Walk*>(arg);
  w->lines.emplace_back();
  w->lines.back().points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  w->lines.back().closed = true;
  w->current = {x0, y0};
}

const fz_path_walker kWalker = {MoveTo,  LineTo,  CurveTo, ClosePath,
                                nullptr, nullptr, nullptr, RectTo};

Rect ToRect(fz_rect r) { return {r.x0, r.y0, r.x1, r.y1}; }

bool Inside(const fz_rect& clip, const fz_rect& r) {
  return r.x1 > clip.x0 && r.x0 < clip.x1 && r.y1 > clip.y0 && r.y0 < clip.y1;
}

// True when the polyline is an axis-aligned rectangle; its box goes to out.
bool AsRectangle(const Polyline& line, fz_matrix ctm, fz_rect* out) {
  // A 5-point polyline whose last point repeats the first drops that point. After transforming,
  // each side must move less than 0.5 along x or along y. Example: (0,0),(10,0),(10,2),(0,2) gives
  // a 10 by 2 box, while a rotated square fails because both deltas exceed 0.5. Closedness is not
  // checked here.
  std::vector<fz_point> pts = line.points;
  if (pts.size() == 5 && std::fabs(pts[0].x - pts[4].x) < 0.01f &&
      std::fabs(pts[0].y - pts[4].y) < 0.01f)
    pts.pop_back();
  if (pts.size() != 4) return false;
  for (auto& p : pts) p = fz_transform_point(p, ctm);
  for (int i = 0; i < 4; ++i) {
    const fz_point a = pts[i], b = pts[(i + 1) % 4];
    if (std::fabs(a.x - b.x) > 0.5f && std::fabs(a.y - b.y) > 0.5f) return false;
  }
  fz_rect r = fz_empty_rect;
  for (const auto& p : pts) r = fz_include_point_in_rect(r, p);
  *out = r;
  return true;
}

void AddRule(GraphicsCollector* owner, fz_rect r, std::uint32_t color) {
  if (!Inside(owner->clip, r)) return;
  owner->rules.push_back({ToRect(fz_intersect_rect(r, owner->clip)), color});
}

// Records what a drawing call covers, as far as the clip and the page let it
// show.
void AddDrawing(fz_context* ctx, fz_device* dev, fz_rect box, Drawing drawing) {
  // The box is clipped to the device's current scissor and then to the collector's clip, and
  // nothing is recorded when the result is empty.
  GraphicsCollector* owner = reinterpret_cast<Device*>(dev)->owner;
  box = fz_intersect_rect(fz_intersect_rect(box, fz_device_current_scissor(ctx, dev)), owner->clip);
  if (fz_is_empty_rect(box)) return;
  drawing.box = ToRect(box);
  owner->drawings.push_back(drawing);
}

void FillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm,
              fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  if (alpha <= 0.05f) return;
  const std::uint32_t rgb = DeviceRgb(ctx, cs, color, params);
  GraphicsCollector* owner = reinterpret_cast<Device*>(dev)->owner;
  Walk walk;
  fz_walk_path(ctx, path, &kWalker, &walk);
  {
    fz_rect r;
    Drawing d;
    d.color = rgb;
    d.filled = true;
    // Only a path that is one straight polyline forming an axis-aligned rectangle is marked as a
    // rectangle.
    d.rectangle = !walk.curves && walk.lines.size() == 1 && AsRectangle(walk.lines[0], ctm, &r);
    AddDrawing(ctx, dev, fz_bound_path(ctx, path, nullptr, ctm), d);
  }
  // Each subpath is tested on its own, so one path can give several rules and fills. A box of 90%
  // or more of the clip's area is not kept as a fill: with a 600 by 800 clip (480000), a 590 by
  // 790 box (466100) is dropped.
  const float pageArea = (owner->clip.x1 - owner->clip.x0) * (owner->clip.y1 - owner->clip.y0);
  for (const Polyline& line : walk.lines) {
    fz_rect r;
    if (!AsRectangle(line, ctm, &r)) continue;
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    // Example: a 200 by 1.5 box is a rule, while a 2 by 2 box is neither, being too short for a
    // rule and too thin for a fill.
    if (std::fmin(w, h) <= kMaxRuleThickness && std::fmax(w, h) >= kMinRuleLength) {
      AddRule(owner, r, rgb);
    } else if (w > kMaxRuleThickness && h > kMaxRuleThickness && w * h < 0.9f * pageArea &&
               Inside(owner->clip, r)) {
      owner->fills.push_back({ToRect(r), rgb});
    }
  }
}

void StrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* st,
                fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha,
                fz_color_params params) {
  if (alpha <= 0.05f) return;
  const std::uint32_t rgb = DeviceRgb(ctx, cs, color, params);
  GraphicsCollector* owner = reinterpret_cast<Device*>(dev)->owner;
  Walk walk;
  fz_walk_path(ctx, path, &kWalker, &walk);
  {
    fz_rect r;
    Drawing d;
    d.color = rgb;
    d.stroked = true;
    d.rectangle = !walk.curves && walk.lines.size() == 1 && walk.lines[0].closed &&
                  AsRectangle(walk.lines[0], ctm, &r);
    // The path's own box grown by half the line width: MuPDF's stroke bound
    // allows for the miter limit, which makes every thin line look thick.
    const float grow = std::fmax(0.25f, st->linewidth * fz_matrix_expansion(ctm) / 2);
    AddDrawing(ctx, dev, fz_expand_rect(fz_bound_path(ctx, path, nullptr, ctm), grow), d);
  }
  // Half the transformed line width, at least 0.25. Strokes wider than 6 give no rules; a width of
  // 4 at scale 1 gives rules 4 thick.
  const float half = std::fmax(0.25f, st->linewidth * fz_matrix_expansion(ctm) / 2);
  if (half * 2 > kMaxRuleThickness * 2) return;
  for (const Polyline& line : walk.lines) {
    const size_t n = line.points.size();
    // A closed polyline adds the segment back to its first point. The n > 1 test keeps n - 1 from
    // being used on a single-point polyline.
    const size_t segments = line.closed ? n : n - 1;
    for (size_t i = 0; n > 1 && i < segments; ++i) {
      const fz_point a = fz_transform_point(line.points[i], ctm);
      const fz_point b = fz_transform_point(line.points[(i + 1) % n], ctm);
      const float dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y);
      // Segments within 1 of horizontal or vertical and at least 3 long become rules centred on
      // the segment's mean coordinate; diagonal segments give none.
      if (dy < 1.0f && dx >= kMinRuleLength) {
        const float y = (a.y + b.y) / 2;
        AddRule(owner, {std::fmin(a.x, b.x), y - half, std::fmax(a.x, b.x), y + half}, rgb);
      } else if (dx < 1.0f && dy >= kMinRuleLength) {
        const float x = (a.x + b.x) / 2;
        AddRule(owner, {x - half, std::fmin(a.y, b.y), x + half, std::fmax(a.y, b.y)}, rgb);
      }
    }
  }
}

void FillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
               fz_color_params) {
  if (alpha <= 0.05f) return;
  Drawing d;
  d.filled = true;
  d.color = 0x808080;  // a gradient has no one colour
  AddDrawing(ctx, dev, fz_bound_shade(ctx, shade, ctm), d);
}

// A stencil mask painted in one colour draws like a path: logos, symbols.
void FillImageMask(fz_context* ctx, fz_device* dev, fz_image*, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params params) {
  if (alpha <= 0.05f) return;
  Drawing d;
  d.filled = true;
  d.color = DeviceRgb(ctx, cs, color, params);
  AddDrawing(ctx, dev, fz_transform_rect(fz_unit_rect, ctm), d);
}

void FillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
               fz_color_params) {
  if (alpha <= 0.05f) return;
  GraphicsCollector* owner = reinterpret_cast<Device*>(dev)->owner;
  const fz_rect box = fz_intersect_rect(fz_transform_rect(fz_unit_rect, ctm), owner->clip);
  if (box.x1 - box.x0 < 2 || box.y1 - box.y0 < 2) return;
  // The collector holds its own reference, which the destructor drops.
  owner->images.push_back({fz_keep_image(ctx, image), ToRect(box)});
}

}  // namespace

// A null colour space or colour gives black. Channels are clamped to 0..1 and rounded, so (1, 0.5,
// 0) packs as 0xFF8000, since 127.5 rounds to 128.
std::uint32_t DeviceRgb(fz_context* ctx, fz_colorspace* cs, const float* color, fz_color_params p) {
  float rgb[3] = {0, 0, 0};
  if (cs != nullptr && color != nullptr)
    fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, nullptr, p);
  auto channel = [](float v) {
    return static_cast<std::uint32_t>(std::lround(std::fmin(1.f, std::fmax(0.f, v)) * 255));
  };
  return channel(rgb[0]) << 16 | channel(rgb[1]) << 8 | channel(rgb[2]);
}

GraphicsCollector::~GraphicsCollector() {
  for (auto& placed : images) fz_drop_image(ctx, placed.image);
}

// Only these callbacks are set, and fill_image only when withImages is true, so otherwise images
// stays empty.
fz_device* GraphicsCollector::NewDevice(fz_context* context, bool withImages) {
  ctx = context;
  auto* dev = fz_new_derived_device(context, Device);
  dev->owner = this;
  dev->super.fill_path = FillPath;
  dev->super.stroke_path = StrokePath;
  dev->super.fill_shade = FillShade;
  dev->super.fill_image_mask = FillImageMask;
  if (withImages) dev->super.fill_image = FillImage;
  return &dev->super;
}

}  // namespace PdfSdk::Model
