#pragma once
// What a PDF page holds, in page space (points, origin top left, y down, the
// page's rotation already applied): characters with their style and position,
// images with their pixels, the rules (stroked lines and thin filled
// rectangles) that draw underlines and table borders, and the vector
// drawings around them. The office and HTML
// writers build on this; it knows nothing about any of them.
#include <cstdint>
#include <string>
#include <vector>

namespace PdfSdk::Model {

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float Width() const { return x1 - x0; }
  float Height() const { return y1 - y0; }
  float CenterX() const { return (x0 + x1) / 2; }
  float CenterY() const { return (y0 + y1) / 2; }
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  void Include(const Rect& r) {
    if (Empty()) {
      *this = r;
      return;
    }
    if (r.x0 < x0) x0 = r.x0;
    if (r.y0 < y0) y0 = r.y0;
    if (r.x1 > x1) x1 = r.x1;
    if (r.y1 > y1) y1 = r.y1;
  }
};

// The kind of face a font is, so a reader without the family can stand in
// one of the same kind.
enum class FontClass : std::uint8_t { Serif, Sans, Monospace, Symbol };

struct Font {
  std::string name;    // as the PDF names it, subset prefix stripped
  std::string family;  // the family a word processor knows it by ("Times New Roman")
  bool bold = false;
  bool italic = false;
  bool monospace = false;
  bool serif = false;
  FontClass fontClass = FontClass::Serif;
  std::string panose;  // PANOSE classification of the family, 20 hex digits
};

struct Char {
  char32_t code = 0;
  Rect box;
  float baseline = 0;       // y of the origin
  float size = 0;           // font size in points
  std::uint16_t font = 0;   // index into Page::fonts
  std::uint32_t color = 0;  // 0xRRGGBB
  float confidence = 1;     // 0-1: how sure text recognition was; 1 for the PDF's own text
};

// Characters sharing a baseline, in the order they were drawn.
struct TextLine {
  std::vector<Char> chars;
  Rect box;
};

struct Image {
  Rect box;
  int pixelWidth = 0;
  int pixelHeight = 0;
  std::string format;              // "png" or "jpeg"
  std::vector<std::uint8_t> data;  // the encoded image
};

// A stroked straight segment or a thin filled rectangle, as its bounding box.
struct Rule {
  Rect box;
  std::uint32_t color = 0;
  bool Horizontal() const { return box.Width() >= box.Height(); }
};

// A filled rectangle that is not thin: cell shading, boxes, backgrounds.
struct Fill {
  Rect box;
  std::uint32_t color = 0;
};

// Anything drawn with vector paths or shadings, as the part of the page it
// covers (clipped): what charts, diagrams and logos are made of. The rules
// and fills above are also here, each with the path that drew it.
struct Drawing {
  Rect box;
  std::uint32_t color = 0;  // the fill's colour, else the stroke's
  bool filled = false;      // filled (or a shading)
  bool stroked = false;
  bool rectangle = false;  // one axis-aligned rectangle, nothing else
};

// A link annotation that leads to a place in the same document.
struct Link {
  Rect box;
  int targetPage = 0;  // 1-based
  float targetY = 0;   // top of the view it opens, in that page's space
};

struct Page {
  int number = 0;  // 1-based
  float width = 0;
  float height = 0;
  int rotation = 0;  // the page's /Rotate, degrees
  int turn = 0;      // degrees the content was turned so that its text reads left to right
  std::vector<Font> fonts;
  std::vector<TextLine> lines;
  std::vector<Image> images;
  std::vector<Rule> rules;
  std::vector<Fill> fills;
  std::vector<Drawing> drawings;  // in drawing order
  std::vector<Link> links;
};

}  // namespace PdfSdk::Model
