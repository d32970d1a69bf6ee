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

// A colour of a gradient at a share of the way across its shape (0 to 1).
struct GradientStop {
  float at = 0;
  std::uint32_t color = 0;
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
  // A gradient fill in place of fillColor: stops along `angle` (degrees,
  // clockwise from the x axis), or, when radial, outwards from the centre
  // (page space) to the box's farthest corner.
  std::vector<GradientStop> gradient;
  bool radial = false;
  float angle = 0;
  float centreX = 0, centreY = 0;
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
  enum class Kind : std::uint8_t { Shape, Picture, Figure };
  Kind kind = Kind::Shape;
  std::size_t index = 0;  // into shapes, pictures or the figures given to Settle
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

  // Call once after the takes, with the areas of the figures drawn with
  // paths that the layout found. What of a figure has no editable form (or
  // too many shapes to edit) becomes a picture of the figure instead of part
  // of the background. Objects that later background or figure content
  // covers join it, so the stacking stays right.
  void Settle(const std::vector<Rect>& figures = {});

  // The objects in drawing order, bottom first; a figure stands where its
  // lowest part was drawn.
  std::vector<DrawnObject> Objects() const;
  // The part of figure k its picture covers.
  Rect FigureBox(std::size_t k) const;
  // The picture of figure k at dpi, as PNG with a transparent background.
  // Throws std::runtime_error on MuPDF failures.
  std::vector<std::uint8_t> RenderFigure(std::size_t k, float dpi) const;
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
    int layer = 0;                   // of Background: 0 the page's picture, k + 1 figure k's
    int shape = -1, shapeCount = 0;  // the shapes it made, in a row
    int picture = -1;
    bool pageFill = false;
  };

 private:
  friend struct ScanState;

  // Runs the page's content into pixmap, passing on only the calls of the
  // picture of layer.
  void Render(fz_pixmap* pixmap, int layer, float dpi) const;
  // A pixmap of area at dpi: white, or transparent with alpha. Throws
  // std::runtime_error on MuPDF failures.
  fz_pixmap* NewPixmap(const Rect& area, float dpi, bool alpha) const;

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
  std::vector<Rect> figures_;
  std::uint32_t pageColor_ = 0xFFFFFF;
};

}  // namespace PdfSdk::Slides
