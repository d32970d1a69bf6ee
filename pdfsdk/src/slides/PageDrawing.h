#pragma once
// What a page draws, sorted for a slide: vector shapes and pictures that a
// presentation holds as objects of their own, and everything else, which goes
// into one picture behind them so nothing is lost. Text is left out of both:
// it becomes text boxes.
#include <cstdint>
#include <utility>
#include <vector>

#include "Context.h"
#include "pdfsdk/PageModel.h"

namespace PdfSdk::Slides {

using Model::Rect;

struct PathCommand {
  enum class Op : std::uint8_t { Move, Line, Curve, Close };
  Op op = Op::Move;
  float x[3] = {0, 0, 0};  // Curve: two control points and the end; else the point in [0]
  float y[3] = {0, 0, 0};
};

struct Shape {
  enum class Geometry : std::uint8_t { Rect, Line, Path };
  Geometry geometry = Geometry::Rect;
  Rect box;                       // page space
  std::vector<PathCommand> path;  // Line and Path, page space
  bool filled = false;
  std::uint32_t fillColor = 0;
  float fillAlpha = 1;
  bool stroked = false;
  std::uint32_t lineColor = 0;
  float lineAlpha = 1;
  float lineWidth = 0;      // points
  int cap = 0;              // 0 butt, 1 round, 2 square
  int join = 0;             // 0 miter, 1 round, 2 bevel
  std::vector<float> dash;  // dash and gap lengths, in line widths
};

struct Picture {
  int image = -1;  // into Model::Page::images
  Rect box;        // the visible part, page space
  // The share of the image cut off at each side by a clip (0 to 1).
  float cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
  bool flipH = false, flipV = false;
  float alpha = 1;
};

struct DrawnObject {
  bool picture = false;
  std::size_t index = 0;  // into shapes or pictures
};

class PageDrawing {
 public:
  // Runs list with ctm (the page model's space) and sorts what it draws;
  // page supplies the images, already encoded.
  PageDrawing(fz_context* ctx, fz_display_list* list, fz_matrix ctm, const Model::Page& page);

  // Rectangles and lines standing inside area: the rules and shading of a
  // table, which its frame draws itself when it takes them (Take).
  std::vector<std::size_t> ShapesInside(const Rect& area) const;
  void Take(std::size_t shape);

  // Call once after the takes: objects that later background content
  // covers go into the background, so the stacking stays right.
  void Settle();

  // The objects in drawing order, bottom first.
  std::vector<DrawnObject> Objects() const;
  const std::vector<Shape>& Shapes() const { return shapes_; }
  const std::vector<Picture>& Pictures() const { return pictures_; }

  // How opaque the text drawn at line is (text set in a faded group).
  float TextOpacity(const Rect& line) const;

  // Something is left for the background picture.
  bool HasBackground() const;
  // The colour a full-page fill gives the slide when there is no picture
  // behind it; white otherwise.
  std::uint32_t PageColor() const { return pageColor_; }

  // The background: everything the page draws except text and the objects,
  // at dpi, as RGB. Throws std::runtime_error on MuPDF failures.
  struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
  };
  Pixels RenderBackground(float dpi) const;

  // How each drawing call of the page was sorted, in drawing order.
  enum class Target : std::uint8_t { Dropped, Background, Object };
  struct Op {
    Rect box;
    Target target = Target::Dropped;
    int shape = -1, shapeCount = 0;  // the shapes it made, in a row
    int picture = -1;
    bool pageFill = false;
  };

 private:
  friend struct ScanState;

  fz_context* ctx_;
  fz_display_list* list_;
  fz_matrix ctm_;
  Rect area_;
  std::vector<Op> ops_;
  std::vector<Shape> shapes_;
  std::vector<Picture> pictures_;
  std::vector<std::size_t> shapeOp_;               // per shape: the op that drew it
  std::vector<bool> taken_;                        // per shape: taken by a table
  std::vector<std::pair<Rect, float>> fadedText_;  // where text is drawn faded, how much
  std::uint32_t pageColor_ = 0xFFFFFF;
};

}  // namespace PdfSdk::Slides
