#include "slides/PageDrawing.h"

#include "slides/Gradient.h"

#include "model/GraphicsDevice.h"
#include "model/Holders.h"
#include "model/PageExtractor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace PdfSdk::Slides {
namespace {

// More vector objects than this on one page (a detailed chart, a map) stay
// in the background picture: thousands of shapes make a slide slow to edit.
constexpr std::size_t kMaxShapes = 400;
constexpr std::size_t kMaxPathCommands = 600;
// How far a clip may cut into a shape before it counts as cut.
constexpr float kClipSlack = 0.5f;
// A figure with more shapes than this is shown as its picture.
constexpr std::size_t kMaxFigureShapes = 150;
// How far a drawing may reach out of a figure's area and still be its part.
constexpr float kFigureSlack = 1.f;
// The longest side of a figure's picture, pixels.
constexpr float kMaxFigurePixels = 4000.f;

Rect ToRect(fz_rect r) { return {r.x0, r.y0, r.x1, r.y1}; }

Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool Overlap(const Rect& a, const Rect& b) {
  const Rect i = Intersect(a, b);
  return i.x1 - i.x0 > 0.01f && i.y1 - i.y0 > 0.01f;
}

bool Contains(const Rect& outer, const Rect& inner, float slack) {
  return inner.x0 >= outer.x0 - slack && inner.y0 >= outer.y0 - slack &&
         inner.x1 <= outer.x1 + slack && inner.y1 <= outer.y1 + slack;
}

// A path as subpaths of commands in page space.
struct Walk {
  std::vector<std::vector<PathCommand>> subpaths;
  fz_matrix ctm;
  fz_point current{0, 0};
  fz_point start{0, 0};
  std::size_t count = 0;

  void Add(PathCommand c) {
    if (subpaths.empty()) {
      subpaths.emplace_back();
      PathCommand m;
      m.x[0] = current.x, m.y[0] = current.y;
      subpaths.back().push_back(m);
    }
    subpaths.back().push_back(c);
    ++count;
  }
  PathCommand At(PathCommand::Op op, float x, float y) const {
    const fz_point p = fz_transform_point({x, y}, ctm);
    PathCommand c;
    c.op = op;
    c.x[0] = p.x, c.y[0] = p.y;
    return c;
  }
};

void WalkMove(fz_context*, void* arg, float x, float y) {
  auto* w = static_cast<Walk*>(arg);
  w->subpaths.emplace_back();
  w->subpaths.back().push_back(w->At(PathCommand::Op::Move, x, y));
  w->current = w->start = fz_transform_point({x, y}, w->ctm);
  ++w->count;
}
void WalkLine(fz_context*, void* arg, float x, float y) {
  auto* w = static_cast<Walk*>(arg);
  w->Add(w->At(PathCommand::Op::Line, x, y));
  w->current = fz_transform_point({x, y}, w->ctm);
}
void WalkCurve(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
  auto* w = static_cast<Walk*>(arg);
  PathCommand c;
  c.op = PathCommand::Op::Curve;
  const fz_point pts[3] = {fz_transform_point({x1, y1}, w->ctm),
                           fz_transform_point({x2, y2}, w->ctm),
                           fz_transform_point({x3, y3}, w->ctm)};
  for (int i = 0; i < 3; ++i) c.x[i] = pts[i].x, c.y[i] = pts[i].y;
  w->Add(c);
  w->current = pts[2];
}
void WalkClose(fz_context*, void* arg) {
  auto* w = static_cast<Walk*>(arg);
  if (w->subpaths.empty()) return;
  PathCommand c;
  c.op = PathCommand::Op::Close;
  w->subpaths.back().push_back(c);
  w->current = w->start;
  ++w->count;
}
void WalkRect(fz_context* ctx, void* arg, float x0, float y0, float x1, float y1) {
  WalkMove(ctx, arg, x0, y0);
  WalkLine(ctx, arg, x1, y0);
  WalkLine(ctx, arg, x1, y1);
  WalkLine(ctx, arg, x0, y1);
  WalkClose(ctx, arg);
}

const fz_path_walker kWalker = {WalkMove, WalkLine, WalkCurve, WalkClose,
                                nullptr,  nullptr,  nullptr,   WalkRect};

Walk WalkPath(fz_context* ctx, const fz_path* path, fz_matrix ctm) {
  Walk w;
  w.ctm = ctm;
  fz_walk_path(ctx, path, &kWalker, &w);
  return w;
}

// The points of a subpath of straight lines; false when it has curves.
bool Points(const std::vector<PathCommand>& sub, std::vector<fz_point>& pts, bool& closed) {
  pts.clear();
  closed = false;
  for (const PathCommand& c : sub) {
    if (c.op == PathCommand::Op::Curve) return false;
    if (c.op == PathCommand::Op::Close) {
      closed = true;
      continue;
    }
    pts.push_back({c.x[0], c.y[0]});
  }
  return true;
}

// True when the subpath is an axis-aligned rectangle; its box goes to out.
bool AsRectangle(const std::vector<PathCommand>& sub, Rect& out) {
  std::vector<fz_point> pts;
  bool closed = false;
  if (!Points(sub, pts, closed)) return false;
  if (pts.size() == 5 && std::fabs(pts[0].x - pts[4].x) < 0.01f &&
      std::fabs(pts[0].y - pts[4].y) < 0.01f)
    pts.pop_back();
  if (pts.size() != 4 || (!closed && sub.size() < 5)) return false;
  for (int i = 0; i < 4; ++i) {
    const fz_point a = pts[i], b = pts[(i + 1) % 4];
    if (std::fabs(a.x - b.x) > 0.05f && std::fabs(a.y - b.y) > 0.05f) return false;
  }
  out = Rect{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const fz_point& p : pts) {
    out.x0 = std::min(out.x0, p.x), out.y0 = std::min(out.y0, p.y);
    out.x1 = std::max(out.x1, p.x), out.y1 = std::max(out.y1, p.y);
  }
  return true;
}

Rect BoxOf(const std::vector<PathCommand>& sub) {
  Rect r{sub.front().x[0], sub.front().y[0], sub.front().x[0], sub.front().y[0]};
  for (const PathCommand& c : sub) {
    const int n = c.op == PathCommand::Op::Curve ? 3 : c.op == PathCommand::Op::Close ? 0 : 1;
    for (int i = 0; i < n; ++i) {
      r.x0 = std::min(r.x0, c.x[i]), r.y0 = std::min(r.y0, c.y[i]);
      r.x1 = std::max(r.x1, c.x[i]), r.y1 = std::max(r.y1, c.y[i]);
    }
  }
  return r;
}

// What a stroke covers: the path's box grown by half the line width.
// MuPDF's own bound allows for the miter limit, which makes every thin line
// look thick.
Rect StrokeBox(fz_context* ctx, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm) {
  const float half = std::max(0.1f, stroke->linewidth * fz_matrix_expansion(ctm)) / 2;
  return ToRect(fz_expand_rect(fz_bound_path(ctx, path, nullptr, ctm), half));
}

struct Clip {
  Rect box;
  bool exact = false;  // a rectangle: it cuts to box and nothing more
  // A clip to one closed outline other than a rectangle (page space).
  std::vector<PathCommand> outline;
};

struct Group {
  bool plain = true;  // normal blending, opaque
  float alpha = 1;    // opacity of what is drawn inside, this group's included
};

}  // namespace

// Runs over the same display list once to sort each drawing call (scan),
// then once per picture to render (forward), passing on only the calls the
// scan left to that picture. Both passes count the drawing calls the same
// way, so the n-th call of one is the n-th of the other. Content inside
// tiles and soft-mask definitions is not counted: a renderer may skip a
// cached tile.
struct ScanState {
  PageDrawing* drawing = nullptr;       // scan
  const PageDrawing* source = nullptr;  // forward
  const Model::Page* page = nullptr;
  fz_device* target = nullptr;
  int layer = 0;            // forward: the picture being rendered
  int skipping = 0;         // forward: inside tiles of other pictures
  std::vector<bool> tiles;  // forward: per open tile, passed on
  std::size_t next = 0;     // the next drawing call's number
  std::vector<Clip> clips;
  std::vector<Group> groups;
  int hidden = 0;               // inside tiles or soft-mask definitions
  int complex = 0;              // inside groups that blend or fade, or under soft masks
  std::vector<bool> maskClips;  // per clip entry: pushed by a soft mask

  // Whether the next drawing call goes on to the renderer.
  bool Forward() {
    if (skipping > 0) return false;
    if (hidden > 0) return true;
    const std::size_t n = next++;
    return n < source->ops_.size() && source->ops_[n].target == PageDrawing::Target::Background &&
           source->ops_[n].layer == layer;
  }
  // Whether clips, groups and masks go on to the renderer.
  bool Passing() const { return skipping == 0; }

  // The clip in force: the rectangle it leaves and whether that is all it does.
  Clip Current() const {
    Clip c{drawing->area_, true, {}};
    for (const Clip& k : clips) {
      c.box = Intersect(c.box, k.box);
      c.exact = c.exact && k.exact;
    }
    return c;
  }

  // The one outline the clips in force cut to, when the others are
  // rectangles that leave it whole; null for any other clip.
  const std::vector<PathCommand>* Outline() const {
    if (complex > 0) return nullptr;
    const std::vector<PathCommand>* found = nullptr;
    Rect box = drawing->area_;
    for (const Clip& k : clips) {
      box = Intersect(box, k.box);
      if (k.exact) continue;
      if (k.outline.empty() || found != nullptr) return nullptr;
      found = &k.outline;
    }
    return found != nullptr && Contains(box, BoxOf(*found), kClipSlack) ? found : nullptr;
  }

  // Records a drawing call; returns its op (null for uncounted calls).
  PageDrawing::Op* Record(const Rect& box) {
    if (hidden > 0) return nullptr;
    ++next;
    PageDrawing::Op op;
    op.box = Intersect(box, Current().box);
    const bool visible = op.box.x1 - op.box.x0 > 0.01f || op.box.y1 - op.box.y0 > 0.01f;
    op.target = visible ? PageDrawing::Target::Background : PageDrawing::Target::Dropped;
    drawing->ops_.push_back(op);
    return &drawing->ops_.back();
  }

  // An object may stand on its own only outside soft masks, blending
  // groups and odd clips, and uncut by the clip in force.
  bool Free(const Rect& box, float slack) const {
    if (complex > 0) return false;
    const Clip c = Current();
    return c.exact && Contains(c.box, box, slack);
  }

  std::vector<PageDrawing::Op>& Ops() { return drawing->ops_; }
  const Rect& Area() const { return drawing->area_; }
  void SetPageColor(std::uint32_t rgb) { drawing->pageColor_ = rgb; }
  void AddFadedText(const Rect& box, float opacity) {
    drawing->fadedText_.emplace_back(box, opacity);
  }
  void AddPicture(PageDrawing::Op* op, const Picture& pic) {
    op->target = PageDrawing::Target::Object;
    op->picture = static_cast<int>(drawing->pictures_.size());
    drawing->pictures_.push_back(pic);
  }

  // Several shapes of one call (rectangles of one fill) follow each other.
  void AddShape(PageDrawing::Op* op, Shape&& shape) {
    op->target = PageDrawing::Target::Object;
    if (op->shape < 0) op->shape = static_cast<int>(drawing->shapes_.size());
    ++op->shapeCount;
    drawing->shapes_.push_back(std::move(shape));
    drawing->shapeOp_.push_back(drawing->ops_.size() - 1);
    drawing->taken_.push_back(false);
  }
};

namespace {

struct Shell {
  fz_device super;
  ScanState* state;
};

ScanState* Of(fz_device* dev) { return reinterpret_cast<Shell*>(dev)->state; }

// Records a drawing call; null when it needs no more sorting: not counted,
// invisible or fully transparent.
PageDrawing::Op* RecordPaint(ScanState* d, const Rect& box, float alpha) {
  PageDrawing::Op* op = d->Record(box);
  if (op == nullptr || op->target == PageDrawing::Target::Dropped) return nullptr;
  if (alpha <= 0.01f) {
    op->target = PageDrawing::Target::Dropped;
    return nullptr;
  }
  return op;
}

// A rectangle's fill with its edges moved to whole pixels (ctm maps to
// pixels), as viewers draw rectangles: bands that meet inside a pixel
// (gradients drawn as bands) each cover only part of it, and the backdrop
// shows through the seam. A rectangle thinner than a pixel keeps one.
template <typename Draw>
bool DrawSnapped(fz_context* ctx, const fz_path* path, fz_matrix ctm, Draw draw) {
  const Walk walk = WalkPath(ctx, path, ctm);
  Rect r;
  if (walk.subpaths.size() != 1 || !AsRectangle(walk.subpaths.front(), r)) return false;
  float x0 = std::round(r.x0), y0 = std::round(r.y0);
  float x1 = std::max(std::round(r.x1), x0 + 1), y1 = std::max(std::round(r.y1), y0 + 1);
  fz_path* snapped = nullptr;
  fz_var(snapped);
  fz_try(ctx) {
    snapped = fz_new_path(ctx);
    fz_rectto(ctx, snapped, x0, y0, x1, y1);
    draw(snapped);
  }
  fz_always(ctx) { fz_drop_path(ctx, snapped); }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return true;
}

void ScanFillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                  fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  ScanState* d = Of(dev);
  if (d->source != nullptr) {
    if (!d->Forward()) return;
    const bool snapped = DrawSnapped(ctx, path, ctm, [&](fz_path* rect) {
      fz_fill_path(ctx, d->target, rect, evenOdd, fz_identity, cs, color, alpha, params);
    });
    if (!snapped) fz_fill_path(ctx, d->target, path, evenOdd, ctm, cs, color, alpha, params);
    return;
  }
  PageDrawing::Op* op = RecordPaint(d, ToRect(fz_bound_path(ctx, path, nullptr, ctm)), alpha);
  if (op == nullptr) return;
  Walk walk = WalkPath(ctx, path, ctm);
  if (walk.subpaths.empty() || walk.count > kMaxPathCommands) return;
  const Rect whole = ToRect(fz_bound_path(ctx, path, nullptr, ctm));
  if (!d->Free(whole, kClipSlack)) return;
  const std::uint32_t rgb = Model::DeviceRgb(ctx, cs, color, params);
  std::vector<Rect> rects;
  for (const auto& sub : walk.subpaths) {
    Rect r;
    if (!AsRectangle(sub, r)) break;
    rects.push_back(r);
  }
  if (rects.size() == walk.subpaths.size()) {
    // Overlapping rectangles of an even-odd fill cut holes: not shapes.
    for (std::size_t i = 0; evenOdd && i < rects.size(); ++i)
      for (std::size_t k = i + 1; k < rects.size(); ++k)
        if (Overlap(rects[i], rects[k])) return;
    const Rect& page = d->Area();
    if (rects.size() == 1 && d->Ops().size() == 1 && alpha >= 0.99f &&
        Contains(rects[0], page, 1.f)) {
      op->pageFill = true;  // the page's own colour
      d->SetPageColor(rgb);
      return;
    }
    // One operation, several rectangles: each its own shape, one op.
    for (const Rect& r : rects) {
      Shape s;
      s.geometry = Shape::Geometry::Rect;
      s.box = r;
      s.filled = true;
      s.fillColor = rgb;
      s.fillAlpha = alpha;
      d->AddShape(op, std::move(s));
    }
    return;
  }
  if (walk.subpaths.size() != 1) return;
  Shape s;
  s.geometry = Shape::Geometry::Path;
  s.box = BoxOf(walk.subpaths.front());
  s.path = std::move(walk.subpaths.front());
  s.filled = true;
  s.fillColor = rgb;
  s.fillAlpha = alpha;
  d->AddShape(op, std::move(s));
}

void ScanStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                    const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                    const float* color, float alpha, fz_color_params params) {
  ScanState* d = Of(dev);
  if (d->source != nullptr) {
    if (d->Forward()) fz_stroke_path(ctx, d->target, path, stroke, ctm, cs, color, alpha, params);
    return;
  }
  PageDrawing::Op* op = RecordPaint(d, StrokeBox(ctx, path, stroke, ctm), alpha);
  if (op == nullptr) return;
  Walk walk = WalkPath(ctx, path, ctm);
  if (walk.subpaths.empty() || walk.count > kMaxPathCommands || walk.subpaths.size() > 64) return;
  if (!d->Free(StrokeBox(ctx, path, stroke, ctm), kClipSlack)) return;
  const float width = std::max(0.1f, stroke->linewidth * fz_matrix_expansion(ctm));
  Shape base;
  base.stroked = true;
  base.lineColor = Model::DeviceRgb(ctx, cs, color, params);
  base.lineAlpha = alpha;
  base.lineWidth = width;
  base.cap = static_cast<int>(stroke->start_cap) == FZ_LINECAP_ROUND    ? 1
             : static_cast<int>(stroke->start_cap) == FZ_LINECAP_SQUARE ? 2
                                                                        : 0;
  base.join = stroke->linejoin == FZ_LINEJOIN_ROUND   ? 1
              : stroke->linejoin == FZ_LINEJOIN_BEVEL ? 2
                                                      : 0;
  for (int i = 0; i < stroke->dash_len; ++i)
    base.dash.push_back(stroke->dash_list[i] * fz_matrix_expansion(ctm) / width);
  for (auto& sub : walk.subpaths) {
    Shape s = base;
    std::vector<fz_point> pts;
    bool closed = false;
    Rect r;
    if (AsRectangle(sub, r)) {
      s.geometry = Shape::Geometry::Rect;
      s.box = r;
    } else if (Points(sub, pts, closed) && pts.size() == 2 && !closed) {
      s.geometry = Shape::Geometry::Line;
      s.box = BoxOf(sub);
      s.path = std::move(sub);
    } else {
      s.geometry = Shape::Geometry::Path;
      s.box = BoxOf(sub);
      s.path = std::move(sub);
    }
    if (s.box.Width() < 0.01f && s.box.Height() < 0.01f) continue;
    d->AddShape(op, std::move(s));
  }
}

void ScanFillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                   fz_color_params params) {
  ScanState* d = Of(dev);
  if (d->source != nullptr) {
    if (d->Forward()) fz_fill_image(ctx, d->target, image, ctm, alpha, params);
    return;
  }
  const Rect full = ToRect(fz_transform_rect(fz_unit_rect, ctm));
  PageDrawing::Op* op = RecordPaint(d, full, alpha);
  if (op == nullptr) return;
  // Upright or mirrored, unmasked, cut by a rectangle at most.
  const float scale = std::max(std::fabs(ctm.a), std::fabs(ctm.d));
  if (std::fabs(ctm.b) > 0.001f * scale || std::fabs(ctm.c) > 0.001f * scale ||
      std::fabs(ctm.a) < 0.01f || std::fabs(ctm.d) < 0.01f || image->mask != nullptr ||
      image->imagemask || d->complex > 0 || !d->Current().exact)
    return;
  // The page model holds the image encoded, placed at its box on the page.
  const Rect& page = d->Area();
  const Rect placed = Intersect(full, page);
  int found = -1;
  const auto& images = d->page->images;
  for (std::size_t i = 0; i < images.size() && found < 0; ++i) {
    const Rect& b = images[i].box;
    if (std::fabs(b.x0 - placed.x0) < 0.05f && std::fabs(b.y0 - placed.y0) < 0.05f &&
        std::fabs(b.x1 - placed.x1) < 0.05f && std::fabs(b.y1 - placed.y1) < 0.05f)
      found = static_cast<int>(i);
  }
  if (found < 0) return;
  Picture pic;
  pic.image = found;
  pic.box = op->box;
  pic.flipH = ctm.a < 0;
  pic.flipV = ctm.d < 0;
  pic.alpha = alpha;
  const float w = full.Width(), h = full.Height();
  pic.cropLeft = std::max(0.f, (pic.box.x0 - full.x0) / w);
  pic.cropRight = std::max(0.f, (full.x1 - pic.box.x1) / w);
  pic.cropTop = std::max(0.f, (pic.box.y0 - full.y0) / h);
  pic.cropBottom = std::max(0.f, (full.y1 - pic.box.y1) / h);
  // The model's pixels cover the image's part on the page; a picture that
  // runs off the page shows that part only, uncropped.
  if (placed.x0 > full.x0 || placed.y0 > full.y0 || placed.x1 < full.x1 || placed.y1 < full.y1) {
    const float pw = placed.Width(), ph = placed.Height();
    pic.cropLeft = std::max(0.f, (pic.box.x0 - placed.x0) / pw);
    pic.cropRight = std::max(0.f, (placed.x1 - pic.box.x1) / pw);
    pic.cropTop = std::max(0.f, (pic.box.y0 - placed.y0) / ph);
    pic.cropBottom = std::max(0.f, (placed.y1 - pic.box.y1) / ph);
  }
  if (pic.flipH) std::swap(pic.cropLeft, pic.cropRight);
  if (pic.flipV) std::swap(pic.cropTop, pic.cropBottom);
  d->AddPicture(op, pic);
}

// An axial or radial shading that paints the whole of the clip in force, a
// rectangle or one outline, becomes a shape of that outline with a gradient
// fill; others go to the background.
void ScanFillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                   fz_color_params params) {
  ScanState* d = Of(dev);
  if (d->source != nullptr) {
    if (d->Forward()) fz_fill_shade(ctx, d->target, shade, ctm, alpha, params);
    return;
  }
  const Rect painted = ToRect(fz_bound_shade(ctx, shade, ctm));
  PageDrawing::Op* op = RecordPaint(d, painted, alpha);
  if (op == nullptr || d->complex > 0 || alpha < 0.99f) return;
  const Clip clip = d->Current();
  Shape s;
  if (clip.exact) {
    s.geometry = Shape::Geometry::Rect;
    s.box = clip.box;
  } else if (const std::vector<PathCommand>* outline = d->Outline()) {
    s.geometry = Shape::Geometry::Path;
    s.box = BoxOf(*outline);
    s.path = *outline;
  } else {
    return;
  }
  if (!Contains(painted, s.box, kClipSlack)) return;
  s.filled = true;
  if (!AsGradient(ctx, shade, ctm, params, s)) return;
  s.fillColor = s.gradient.front().color;
  d->AddShape(op, std::move(s));
}

void ScanFillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                       fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  ScanState* d = Of(dev);
  if (d->source != nullptr) {
    if (d->Forward()) fz_fill_image_mask(ctx, d->target, image, ctm, cs, color, alpha, params);
    return;
  }
  d->Record(ToRect(fz_transform_rect(fz_unit_rect, ctm)));
}

bool SpanUpright(const fz_text_span* span, fz_matrix ctm) {
  if (span->wmode != 0) return true;
  const fz_point d = fz_transform_vector(fz_make_point(1, 0), fz_concat(span->trm, ctm));
  return Model::Upright(d.x, d.y);
}

// Which spans of text run left to right: those become text boxes; the
// others (turned labels) stay in the background picture.
bool AnyTurned(const fz_text* text, fz_matrix ctm) {
  for (const fz_text_span* span = text->head; span; span = span->next)
    if (!SpanUpright(span, ctm)) return true;
  return false;
}

// The turned spans of text as a text of their own (the caller drops it).
fz_text* TurnedPart(fz_context* ctx, const fz_text* text, fz_matrix ctm) {
  fz_text* out = fz_new_text(ctx);
  for (const fz_text_span* span = text->head; span; span = span->next) {
    if (SpanUpright(span, ctm)) continue;
    for (int i = 0; i < span->len; ++i) {
      fz_matrix trm = span->trm;
      trm.e = span->items[i].x;
      trm.f = span->items[i].y;
      fz_show_glyph(ctx, out, span->font, trm, span->items[i].gid, span->items[i].ucs, span->wmode,
                    span->bidi_level, static_cast<fz_bidi_direction>(span->markup_dir),
                    static_cast<fz_text_language>(span->language));
    }
  }
  return out;
}

template <typename Draw>
void DrawTurned(fz_context* ctx, const fz_text* text, fz_matrix ctm, Draw draw) {
  fz_text* turned = nullptr;
  fz_var(turned);
  fz_try(ctx) {
    turned = TurnedPart(ctx, text, ctm);
    draw(turned);
  }
  fz_always(ctx) { fz_drop_text(ctx, turned); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

// Upright text becomes text boxes and is never drawn into the background.
void ScanFillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                  fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  ScanState* d = Of(dev);
  if (d->source != nullptr) {
    if (d->Forward())
      DrawTurned(ctx, text, ctm, [&](fz_text* turned) {
        fz_fill_text(ctx, d->target, turned, ctm, cs, color, alpha, params);
      });
    return;
  }
  const bool turned = AnyTurned(text, ctm);
  PageDrawing::Op* op = d->Record(turned ? ToRect(fz_bound_text(ctx, text, nullptr, ctm)) : Rect{});
  if (op != nullptr && !turned) op->target = PageDrawing::Target::Dropped;
  const float opacity = alpha * (d->groups.empty() ? 1.f : d->groups.back().alpha);
  if (op != nullptr && opacity < 0.99f)
    d->AddFadedText(ToRect(fz_bound_text(ctx, text, nullptr, ctm)), opacity);
}

void ScanStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                    const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                    const float* color, float alpha, fz_color_params params) {
  ScanState* d = Of(dev);
  if (d->source != nullptr) {
    if (d->Forward())
      DrawTurned(ctx, text, ctm, [&](fz_text* turned) {
        fz_stroke_text(ctx, d->target, turned, stroke, ctm, cs, color, alpha, params);
      });
    return;
  }
  const bool turned = AnyTurned(text, ctm);
  PageDrawing::Op* op = d->Record(turned ? ToRect(fz_bound_text(ctx, text, stroke, ctm)) : Rect{});
  if (op != nullptr && !turned) op->target = PageDrawing::Target::Dropped;
}

void PushClip(ScanState* d, const Rect& box, bool exact) {
  d->clips.push_back({box, exact, {}});
  d->maskClips.push_back(false);
}

void ScanClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                  fz_rect scissor) {
  ScanState* d = Of(dev);
  if (d->source != nullptr && d->Passing())
    fz_clip_path(ctx, d->target, path, evenOdd, ctm, scissor);
  Walk walk = WalkPath(ctx, path, ctm);
  Rect r;
  const bool one = walk.subpaths.size() == 1 && walk.count <= kMaxPathCommands;
  const bool rect = one && AsRectangle(walk.subpaths.front(), r);
  PushClip(d, rect ? r : ToRect(fz_bound_path(ctx, path, nullptr, ctm)), rect);
  if (one && !rect && d->source == nullptr)
    d->clips.back().outline = std::move(walk.subpaths.front());
}

void ScanClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                        const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
  ScanState* d = Of(dev);
  if (d->source != nullptr && d->Passing())
    fz_clip_stroke_path(ctx, d->target, path, stroke, ctm, scissor);
  PushClip(d, StrokeBox(ctx, path, stroke, ctm), false);
}

void ScanClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                  fz_rect scissor) {
  ScanState* d = Of(dev);
  if (d->source != nullptr && d->Passing()) fz_clip_text(ctx, d->target, text, ctm, scissor);
  PushClip(d, ToRect(fz_bound_text(ctx, text, nullptr, ctm)), false);
}

void ScanClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                        const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
  ScanState* d = Of(dev);
  if (d->source != nullptr && d->Passing())
    fz_clip_stroke_text(ctx, d->target, text, stroke, ctm, scissor);
  PushClip(d, ToRect(fz_bound_text(ctx, text, stroke, ctm)), false);
}

void ScanIgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  ScanState* d = Of(dev);
  if (d->source != nullptr && d->Passing()) fz_ignore_text(ctx, d->target, text, ctm);
}

void ScanClipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                       fz_rect scissor) {
  ScanState* d = Of(dev);
  if (d->source != nullptr && d->Passing()) fz_clip_image_mask(ctx, d->target, image, ctm, scissor);
  PushClip(d, ToRect(fz_transform_rect(fz_unit_rect, ctm)), false);
}

void ScanPopClip(fz_context* ctx, fz_device* dev) {
  ScanState* d = Of(dev);
  if (d->source != nullptr && d->Passing()) fz_pop_clip(ctx, d->target);
  if (d->clips.empty()) return;
  if (d->maskClips.back()) --d->complex;
  d->clips.pop_back();
  d->maskClips.pop_back();
}

// A soft mask: its definition draws nothing; what follows until the pop is
// seen through it.
void ScanBeginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs,
                   const float* bc, fz_color_params params) {
  ScanState* d = Of(dev);
  if (d->source != nullptr && d->Passing())
    fz_begin_mask(ctx, d->target, area, luminosity, cs, bc, params);
  PushClip(d, ToRect(area), false);
  d->maskClips.back() = true;
  ++d->complex;
  ++d->hidden;
}

void ScanEndMask(fz_context* ctx, fz_device* dev) {
  ScanState* d = Of(dev);
  if (d->source != nullptr && d->Passing()) fz_end_mask(ctx, d->target);
  if (d->hidden > 0) --d->hidden;
}

void ScanBeginGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated,
                    int knockout, int blendmode, float alpha) {
  ScanState* d = Of(dev);
  // Rendered as knockout, a group shows the backdrop through the smoothed
  // edge of each object where it meets the one before: a gradient drawn as
  // bands (as office suites export them) comes out striped. Their objects
  // are opaque, and opaque objects look the same without knocking out.
  if (d->source != nullptr && d->Passing())
    fz_begin_group(ctx, d->target, area, cs, isolated, 0, blendmode, alpha);
  const bool plain = blendmode == FZ_BLEND_NORMAL && alpha >= 0.99f && !knockout;
  d->groups.push_back({plain, alpha * (d->groups.empty() ? 1.f : d->groups.back().alpha)});
  if (!plain) ++d->complex;
}

void ScanEndGroup(fz_context* ctx, fz_device* dev) {
  ScanState* d = Of(dev);
  if (d->source != nullptr && d->Passing()) fz_end_group(ctx, d->target);
  if (d->groups.empty()) return;
  if (!d->groups.back().plain) --d->complex;
  d->groups.pop_back();
}

int ScanBeginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep,
                  float ystep, fz_matrix ctm, int id) {
  ScanState* d = Of(dev);
  // A tiled pattern fills its area: the picture it went to paints it, and
  // its content is not counted (the renderer may draw it from a cache).
  if (d->source != nullptr) {
    const bool pass = d->hidden == 0 ? d->Forward() : d->Passing();
    ++d->hidden;
    d->tiles.push_back(pass);
    if (!pass) {
      ++d->skipping;
      return 0;
    }
    return fz_begin_tile_id(ctx, d->target, area, view, xstep, ystep, ctm, id);
  }
  d->Record(ToRect(fz_transform_rect(area, ctm)));
  ++d->hidden;
  return 0;
}

void ScanEndTile(fz_context* ctx, fz_device* dev) {
  ScanState* d = Of(dev);
  if (d->source != nullptr && !d->tiles.empty()) {
    if (d->tiles.back())
      fz_end_tile(ctx, d->target);
    else
      --d->skipping;
    d->tiles.pop_back();
  }
  if (d->hidden > 0) --d->hidden;
}

fz_device* NewScanDevice(fz_context* ctx, ScanState* state) {
  auto* dev = fz_new_derived_device(ctx, Shell);
  dev->state = state;
  dev->super.fill_path = ScanFillPath;
  dev->super.stroke_path = ScanStrokePath;
  dev->super.clip_path = ScanClipPath;
  dev->super.clip_stroke_path = ScanClipStrokePath;
  dev->super.fill_text = ScanFillText;
  dev->super.stroke_text = ScanStrokeText;
  dev->super.clip_text = ScanClipText;
  dev->super.clip_stroke_text = ScanClipStrokeText;
  dev->super.ignore_text = ScanIgnoreText;
  dev->super.fill_shade = ScanFillShade;
  dev->super.fill_image = ScanFillImage;
  dev->super.fill_image_mask = ScanFillImageMask;
  dev->super.clip_image_mask = ScanClipImageMask;
  dev->super.pop_clip = ScanPopClip;
  dev->super.begin_mask = ScanBeginMask;
  dev->super.end_mask = ScanEndMask;
  dev->super.begin_group = ScanBeginGroup;
  dev->super.end_group = ScanEndGroup;
  dev->super.begin_tile = ScanBeginTile;
  dev->super.end_tile = ScanEndTile;
  return &dev->super;
}

void RunScan(fz_context* ctx, fz_display_list* list, fz_matrix ctm, ScanState* state) {
  Model::RunDisplayList(ctx, list, ctm, "cannot read the drawing",
                        [ctx, state] { return NewScanDevice(ctx, state); });
}

}  // namespace

PageDrawing::PageDrawing(fz_context* ctx, fz_display_list* list, fz_matrix ctm,
                         const Model::Page& page)
    : ctx_(ctx), list_(list), ctm_(ctm), area_{0, 0, page.width, page.height} {
  ScanState state;
  state.drawing = this;
  state.page = &page;
  RunScan(ctx, list, ctm, &state);
}

std::vector<std::size_t> PageDrawing::ShapesInside(const Rect& area) const {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    const Shape& s = shapes_[i];
    if (taken_[i] || ops_[shapeOp_[i]].target != Target::Object) continue;
    if (s.geometry == Shape::Geometry::Path) continue;
    if (Contains(area, s.box, 2.f)) found.push_back(i);
  }
  return found;
}

void PageDrawing::Take(std::size_t shape) {
  taken_[shape] = true;
  Op& op = ops_[shapeOp_[shape]];
  bool all = true;
  for (int i = op.shape; i < op.shape + op.shapeCount; ++i) all = all && taken_[i];
  if (all) op.target = Target::Dropped;
}

void PageDrawing::Settle(const std::vector<Rect>& figures) {
  figures_ = figures;
  // The figure each call stands in, -1 for none.
  std::vector<int> in(ops_.size(), -1);
  std::vector<std::size_t> figureShapes(figures_.size(), 0);
  std::size_t count = 0;
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    Op& op = ops_[i];
    if (op.target == Target::Dropped || op.pageFill) continue;
    for (std::size_t k = 0; k < figures_.size() && in[i] < 0; ++k)
      if (Contains(figures_[k], op.box, kFigureSlack)) in[i] = static_cast<int>(k);
    if (op.target == Target::Background) op.layer = in[i] + 1;
    if (op.target != Target::Object) continue;
    for (int s = op.shape; s >= 0 && s < op.shape + op.shapeCount; ++s)
      if (!taken_[s]) {
        ++count;
        if (in[i] >= 0) ++figureShapes[in[i]];
      }
  }
  // Too many shapes to edit: a figure's go into its picture, and when the
  // page still has too many, the rest into the background.
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    Op& op = ops_[i];
    if (op.target != Target::Object || op.shape < 0 || in[i] < 0) continue;
    if (figureShapes[in[i]] <= kMaxFigureShapes) continue;
    op.target = Target::Background;
    op.layer = in[i] + 1;
    count -= static_cast<std::size_t>(op.shapeCount);
  }
  if (count > kMaxShapes)
    for (std::size_t i = 0; i < ops_.size(); ++i)
      if (ops_[i].target == Target::Object && ops_[i].shape >= 0) {
        ops_[i].target = Target::Background;
        ops_[i].layer = in[i] + 1;
      }
  // From the top down: an object under something of a picture goes into
  // that picture (the background's when it does not stand in the figure);
  // figure content under the background or another figure goes into the
  // background.
  std::vector<std::vector<Rect>> above(figures_.size() + 1);
  auto covered = [&](std::size_t layer, const Rect& box) {
    return std::any_of(above[layer].begin(), above[layer].end(), [&](const Rect& r) {
      const Rect i = Intersect(r, box);
      return i.x1 > i.x0 && i.y1 > i.y0 && (i.x1 - i.x0) * (i.y1 - i.y0) > 0.5f;
    });
  };
  for (std::size_t i = ops_.size(); i-- > 0;) {
    Op& op = ops_[i];
    if (op.target == Target::Object) {
      for (std::size_t layer = 0; layer < above.size(); ++layer) {
        if (!covered(layer, op.box)) continue;
        op.target = Target::Background;
        op.layer = static_cast<int>(layer) == in[i] + 1 ? in[i] + 1 : 0;
        break;
      }
    } else if (op.target == Target::Background && op.layer > 0) {
      for (std::size_t layer = 0; layer < above.size(); ++layer)
        if (static_cast<int>(layer) != op.layer && covered(layer, op.box)) {
          op.layer = 0;
          break;
        }
    }
    if (op.target == Target::Background && !op.pageFill) above[op.layer].push_back(op.box);
  }
  for (Op& op : ops_) {
    if (!op.pageFill) continue;
    if (above[0].empty()) {
      op.target = Target::Dropped;  // the slide's own colour instead
    } else {
      pageColor_ = 0xFFFFFF;
    }
  }
}

std::vector<DrawnObject> PageDrawing::Objects() const {
  std::vector<DrawnObject> out;
  std::vector<bool> placed(figures_.size(), false);
  for (const Op& op : ops_) {
    if (op.target == Target::Background && op.layer > 0 && !placed[op.layer - 1]) {
      placed[op.layer - 1] = true;
      out.push_back({DrawnObject::Kind::Figure, static_cast<std::size_t>(op.layer - 1)});
    }
    if (op.target != Target::Object) continue;
    if (op.picture >= 0)
      out.push_back({DrawnObject::Kind::Picture, static_cast<std::size_t>(op.picture)});
    for (int i = op.shape; i >= 0 && i < op.shape + op.shapeCount; ++i)
      if (!taken_[i]) out.push_back({DrawnObject::Kind::Shape, static_cast<std::size_t>(i)});
  }
  return out;
}

Rect PageDrawing::FigureBox(std::size_t k) const {
  Rect box;
  for (const Op& op : ops_)
    if (op.target == Target::Background && op.layer == static_cast<int>(k) + 1) box.Include(op.box);
  return k < figures_.size() ? Intersect(box, figures_[k]) : box;
}

float PageDrawing::TextOpacity(const Rect& line) const {
  for (const auto& [box, opacity] : fadedText_)
    if (line.CenterX() > box.x0 && line.CenterX() < box.x1 && line.CenterY() > box.y0 &&
        line.CenterY() < box.y1)
      return opacity;
  return 1;
}

bool PageDrawing::HasBackground() const {
  return std::any_of(ops_.begin(), ops_.end(),
                     [](const Op& op) { return op.target == Target::Background && op.layer == 0; });
}

namespace {

using Model::BufferHolder;
using Model::DeviceHolder;
using Model::PixmapHolder;

// Runs step, turning a MuPDF error into std::runtime_error. step may only
// set what outlives a longjmp: holders' pointers.
template <typename Step>
void Guarded(fz_context* ctx, const char* what, Step step) {
  static_assert(std::is_trivially_destructible_v<Step>);
  char reason[256] = "";
  bool failed = false;
  fz_var(failed);
  fz_try(ctx) { step(); }
  fz_catch(ctx) {
    failed = true;
    fz_strlcpy(reason, fz_caught_message(ctx), sizeof reason);
  }
  if (failed) throw std::runtime_error(std::string(what) + ": " + reason);
}

// The context's thinnest stroke (pixels) while it lives.
class MinLineWidth {
 public:
  MinLineWidth(fz_context* ctx, float pixels) : ctx_(ctx), old_(fz_graphics_min_line_width(ctx)) {
    fz_set_graphics_min_line_width(ctx, pixels);
  }
  ~MinLineWidth() { fz_set_graphics_min_line_width(ctx_, old_); }
  MinLineWidth(const MinLineWidth&) = delete;
  MinLineWidth& operator=(const MinLineWidth&) = delete;

 private:
  fz_context* ctx_;
  float old_;
};

}  // namespace

void PageDrawing::Render(fz_pixmap* pixmap, int layer, float dpi) const {
  const float scale = dpi / 72.f;
  // Hairlines at least a pixel wide, as viewers draw them: thinner, the
  // smoothing leaves a grid of them a faint haze. (The device takes the
  // setting when it is made.)
  const MinLineWidth hairlines(ctx_, 1);
  DeviceHolder draw{ctx_};
  Guarded(ctx_, "cannot render the drawing",
          [&draw, this, pixmap] { draw.ptr = fz_new_draw_device(ctx_, fz_identity, pixmap); });
  ScanState state;
  state.source = this;
  state.layer = layer;
  state.target = draw.ptr;
  RunScan(ctx_, list_, fz_concat(ctm_, fz_scale(scale, scale)), &state);
  Guarded(ctx_, "cannot render the drawing", [&draw, this] { fz_close_device(ctx_, draw.ptr); });
}

fz_pixmap* PageDrawing::NewPixmap(const Rect& area, float dpi, bool alpha) const {
  const float scale = dpi / 72.f;
  const fz_irect bbox = fz_round_rect(
      fz_transform_rect({area.x0, area.y0, area.x1, area.y1}, fz_scale(scale, scale)));
  PixmapHolder pix{ctx_};
  Guarded(ctx_, "cannot render the drawing", [&pix, this, bbox, alpha] {
    pix.ptr = fz_new_pixmap_with_bbox(ctx_, fz_device_rgb(ctx_), bbox, nullptr, alpha ? 1 : 0);
    if (alpha)
      fz_clear_pixmap(ctx_, pix.ptr);
    else
      fz_clear_pixmap_with_value(ctx_, pix.ptr, 255);
  });
  return std::exchange(pix.ptr, nullptr);
}

PageDrawing::Pixels PageDrawing::RenderBackground(float dpi) const {
  PixmapHolder pix{ctx_, NewPixmap(area_, dpi, false)};
  Render(pix.ptr, 0, dpi);
  Pixels out;
  out.width = fz_pixmap_width(ctx_, pix.ptr);
  out.height = fz_pixmap_height(ctx_, pix.ptr);
  const std::ptrdiff_t stride = fz_pixmap_stride(ctx_, pix.ptr);
  const unsigned char* samples = fz_pixmap_samples(ctx_, pix.ptr);
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y)
    std::copy_n(samples + stride * y, out.width * 3,
                out.rgb.data() + std::size_t(y) * out.width * 3);
  return out;
}

std::vector<std::uint8_t> PageDrawing::RenderFigure(std::size_t k, float dpi) const {
  const Rect box = FigureBox(k);
  if (box.Width() <= 0 || box.Height() <= 0) return {};
  // Large figures at a resolution that keeps the picture's size in bounds.
  const float side = std::max(box.Width(), box.Height()) * dpi / 72.f;
  if (side > kMaxFigurePixels) dpi *= kMaxFigurePixels / side;
  PixmapHolder pix{ctx_, NewPixmap(box, dpi, true)};
  Render(pix.ptr, static_cast<int>(k) + 1, dpi);
  BufferHolder png{ctx_};
  Guarded(ctx_, "cannot encode the figure", [&png, &pix, this] {
    png.ptr = fz_new_buffer_from_pixmap_as_png(ctx_, pix.ptr, fz_default_color_params);
  });
  unsigned char* data = nullptr;
  const std::size_t len = fz_buffer_storage(ctx_, png.ptr, &data);
  return {data, data + len};
}

}  // namespace PdfSdk::Slides
