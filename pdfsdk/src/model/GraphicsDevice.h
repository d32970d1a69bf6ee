#pragma once
// A MuPDF device that keeps what structured text leaves out: straight stroked
// segments and filled rectangles (rules, table borders, shading), the area
// every other path or shading covers, and the images with their placement.
// Images are only referenced here; they are encoded after the page has run,
// outside MuPDF's callbacks.
#include <vector>

#include "Context.h"
#include "pdfsdk/PageModel.h"

namespace PdfSdk::Model {

struct PlacedImage {
  fz_image* image = nullptr;  // kept; dropped by the collector
  Rect box;
};

// A device colour as 0xRRGGBB (black when there is none).
std::uint32_t DeviceRgb(fz_context* ctx, fz_colorspace* cs, const float* color,
                        fz_color_params params);

class GraphicsCollector {
 public:
  GraphicsCollector() = default;
  ~GraphicsCollector();
  GraphicsCollector(const GraphicsCollector&) = delete;
  GraphicsCollector& operator=(const GraphicsCollector&) = delete;

  // A new device feeding this collector; the caller closes and drops it.
  fz_device* NewDevice(fz_context* ctx, bool images);

  std::vector<Rule> rules;
  std::vector<Fill> fills;
  std::vector<Drawing> drawings;
  std::vector<PlacedImage> images;
  fz_context* ctx = nullptr;
  fz_rect clip{0, 0, 0, 0};  // page area; outside it nothing is kept
};

}  // namespace PdfSdk::Model
