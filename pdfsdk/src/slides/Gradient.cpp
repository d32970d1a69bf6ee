#include "slides/Gradient.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "model/GraphicsDevice.h"

namespace PdfSdk::Slides {
namespace {

// Colours sampled across the shape; stops are kept where a straight blend
// between their neighbours would be off by more than a shade.
constexpr int kSamples = 64;
constexpr int kColourSlack = 3;

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, float f) {
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const float ca = static_cast<float>((a >> shift) & 0xFF);
    const float cb = static_cast<float>((b >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * f)) << shift;
  }
  return out;
}

bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        kColourSlack)
      return false;
  return true;
}

// The fewest stops that give colours (sampled evenly from 0 to 1) back.
std::vector<GradientStop> Stops(const std::vector<std::uint32_t>& colours) {
  std::vector<GradientStop> stops;
  const auto n = static_cast<int>(colours.size());
  auto at = [n](int i) { return static_cast<float>(i) / static_cast<float>(n - 1); };
  int from = 0;
  stops.push_back({0, colours[0]});
  while (from < n - 1) {
    int to = from + 1;
    // Reach as far as a straight blend from `from` holds.
    for (int next = to + 1; next < n; ++next) {
      bool holds = true;
      for (int k = from + 1; k < next && holds; ++k)
        holds =
            Near(colours[k], Blend(colours[from], colours[next],
                                   static_cast<float>(k - from) / static_cast<float>(next - from)));
      if (!holds) break;
      to = next;
    }
    stops.push_back({at(to), colours[to]});
    from = to;
  }
  return stops;
}

std::array<fz_point, 4> Corners(const Rect& box) {
  return {{{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}}};
}

// The stops of the shading's colours across a shape, t of each share of
// the way (0 to 1) given by tAt.
template <typename TAt>
std::vector<GradientStop> Stops(fz_context* ctx, fz_shade* shade, fz_color_params params, TAt tAt) {
  std::vector<std::uint32_t> colours;
  colours.reserve(kSamples);
  for (int k = 0; k < kSamples; ++k) {
    const float t = std::clamp(tAt(static_cast<float>(k) / (kSamples - 1)), 0.f, 1.f);
    const int i = static_cast<int>(std::lround(t * 255));
    colours.push_back(Model::DeviceRgb(ctx, shade->colorspace, shade->function[i], params));
  }
  return Stops(colours);
}

bool Linear(fz_context* ctx, fz_shade* shade, fz_matrix m, fz_color_params params, Shape& s) {
  const float* a = shade->u.l_or_r.coords[0];
  const float* b = shade->u.l_or_r.coords[1];
  const float dx = b[0] - a[0], dy = b[1] - a[1], len2 = dx * dx + dy * dy;
  if (len2 < 1e-6f) return false;
  // t of a page point: its point in shading space projected on the axis; in
  // page space t rises along g, at |g| per point.
  const fz_matrix inv = fz_invert_matrix(m);
  auto tOf = [&](fz_point page) {
    const fz_point q = fz_transform_point(page, inv);
    return ((q.x - a[0]) * dx + (q.y - a[1]) * dy) / len2;
  };
  const float t00 = tOf({0, 0});
  const float gx = tOf({1, 0}) - t00, gy = tOf({0, 1}) - t00;
  if (std::hypot(gx, gy) < 1e-9f) return false;
  float tMin = 1e30f, tMax = -1e30f;
  for (const fz_point& c : Corners(s.box)) {
    tMin = std::min(tMin, tOf(c));
    tMax = std::max(tMax, tOf(c));
  }
  // Beyond its ends an unextended shading paints nothing.
  if ((!shade->u.l_or_r.extend[0] && tMin < -0.01f) || (!shade->u.l_or_r.extend[1] && tMax > 1.01f))
    return false;
  s.gradient = Stops(ctx, shade, params, [&](float share) { return tMin + (tMax - tMin) * share; });
  s.radial = false;
  // Clockwise from the x axis, the page's y running down.
  s.angle = static_cast<float>(std::atan2(gy, gx) * 180.0 / M_PI);
  if (s.angle < 0) s.angle += 360;
  return true;
}

bool Radial(fz_context* ctx, fz_shade* shade, fz_matrix m, fz_color_params params, Shape& s) {
  const float* c0 = shade->u.l_or_r.coords[0];
  const float* c1 = shade->u.l_or_r.coords[1];
  // Circles around one point, drawn without squeezing.
  if (std::hypot(c1[0] - c0[0], c1[1] - c0[1]) > 0.01f * std::max(1.f, c1[2])) return false;
  const float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  if (std::fabs(sx - sy) > 0.01f * std::max(sx, sy) ||
      std::fabs(m.a * m.c + m.b * m.d) > 0.01f * sx * sy)
    return false;
  if (c1[2] - c0[2] < 1e-4f) return false;
  const fz_point centre = fz_transform_point({c1[0], c1[1]}, m);
  const float r0 = c0[2] * sx, r1 = c1[2] * sx;
  // A circle path's stops run from its centre out to the box's farthest
  // corner, so a centre off the middle still reaches every corner.
  float far = 0;
  for (const fz_point& c : Corners(s.box))
    far = std::max(far, std::hypot(c.x - centre.x, c.y - centre.y));
  if (far < 0.01f) return false;
  if ((!shade->u.l_or_r.extend[1] && far > r1 * 1.01f) ||
      (!shade->u.l_or_r.extend[0] && r0 > 0.01f))
    return false;
  s.gradient =
      Stops(ctx, shade, params, [&](float share) { return (far * share - r0) / (r1 - r0); });
  s.radial = true;
  s.centreX = centre.x;
  s.centreY = centre.y;
  return true;
}

}  // namespace

bool AsGradient(fz_context* ctx, fz_shade* shade, fz_matrix ctm, fz_color_params params,
                Shape& shape) {
  if (!shade->use_function || shade->colorspace == nullptr) return false;
  const fz_matrix m = fz_concat(shade->matrix, ctm);
  if (shade->type == FZ_LINEAR) return Linear(ctx, shade, m, params, shape);
  if (shade->type == FZ_RADIAL) return Radial(ctx, shade, m, params, shape);
  return false;
}

}  // namespace PdfSdk::Slides
