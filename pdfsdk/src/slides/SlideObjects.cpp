/*
 * Turns the shapes and pictures of a page drawing into p:sp and p:pic elements appended to a
 * slide's shape tree. Each element is positioned by Transform from its box through the Placement.
 * A shape's geometry is a preset rectangle, a preset line, or a custom path with points relative
 * to its box. It then gets a gradient, solid or empty fill, followed by an outline. Both picture
 * functions build on PictureFrame: AddPicture adds transparency, cropping and flips, while
 * AddLockedPicture makes a plain locked frame.
 */
#include "slides/SlideObjects.h"

#include <algorithm>
#include <cmath>

namespace PdfSdk::Slides {
namespace {

void PresetGeometry(xml_node sppr, const char* preset) {
  xml_node geom = Add(sppr, "a:prstGeom");
  geom.append_attribute("prst") = preset;
  Add(geom, "a:avLst");
}

// Points are relative to the box's top left and scaled through at.Len. A point at box.x0 + 10
// gives x = Emu(at.Len(10)).
void Point(xml_node parent, float x, float y, const Model::Rect& box, const Placement& at) {
  xml_node pt = Add(parent, "a:pt");
  pt.append_attribute("x") = Emu(at.Len(x - box.x0));
  pt.append_attribute("y") = Emu(at.Len(y - box.y0));
}

void CustomGeometry(xml_node sppr, const Shape& s, const Placement& at) {
  xml_node geom = Add(sppr, "a:custGeom");
  for (const char* empty : {"a:avLst", "a:gdLst", "a:ahLst", "a:cxnLst"}) Add(geom, empty);
  xml_node rect = Add(geom, "a:rect");
  rect.append_attribute("l") = "l";
  rect.append_attribute("t") = "t";
  rect.append_attribute("r") = "r";
  rect.append_attribute("b") = "b";
  xml_node path = Add(Add(geom, "a:pathLst"), "a:path");
  // At least 1, so a flat box such as that of a horizontal path still gets a nonzero path size.
  path.append_attribute("w") = std::max(1LL, Emu(at.Len(s.box.Width())));
  path.append_attribute("h") = std::max(1LL, Emu(at.Len(s.box.Height())));
  if (!s.filled) path.append_attribute("fill") = "none";
  for (const PathCommand& c : s.path) {
    switch (c.op) {
      case PathCommand::Op::Move:
        Point(Add(path, "a:moveTo"), c.x[0], c.y[0], s.box, at);
        break;
      case PathCommand::Op::Line:
        Point(Add(path, "a:lnTo"), c.x[0], c.y[0], s.box, at);
        break;
      case PathCommand::Op::Curve: {
        xml_node bez = Add(path, "a:cubicBezTo");
        // A curve carries two control points and then its end point.
        for (int i = 0; i < 3; ++i) Point(bez, c.x[i], c.y[i], s.box, at);
        break;
      }
      case PathCommand::Op::Close:
        Add(path, "a:close");
        break;
    }
  }
}

void Outline(xml_node sppr, const Shape& s, const Placement& at) {
  xml_node ln = Add(sppr, "a:ln");
  if (!s.stroked) {
    Add(ln, "a:noFill");
    return;
  }
  // The width and cap are attributes. The fill, dash and join follow as children, in that order.
  ln.append_attribute("w") = Emu(at.Len(s.lineWidth));
  static const char* const kCaps[] = {"flat", "rnd", "sq"};
  // 0 gives flat, 1 round and 2 square. Any value out of range is clamped, so 5 gives square.
  ln.append_attribute("cap") = kCaps[std::clamp(s.cap, 0, 2)];
  SolidFill(ln, s.lineColor, s.lineAlpha);
  if (s.dash.size() >= 2) {
    xml_node dash = Add(ln, "a:custDash");
    // Values are taken in dash and space pairs, and an odd last value is dropped. Each is
    // multiplied by 100000, so a dash of 3 gives 300000.
    for (std::size_t i = 0; i + 1 < s.dash.size(); i += 2) {
      xml_node ds = Add(dash, "a:ds");
      ds.append_attribute("d") = static_cast<int>(std::lround(s.dash[i] * 100000));
      ds.append_attribute("sp") = static_cast<int>(std::lround(s.dash[i + 1] * 100000));
    }
  }
  // Join 1 is round and 2 is bevel. Every other value gives a miter with limit 800000.
  if (s.join == 1)
    Add(ln, "a:round");
  else if (s.join == 2)
    Add(ln, "a:bevel");
  else
    Add(ln, "a:miter").append_attribute("lim") = 800000;
}

// For example, a share of 0.25 gives 25000.
int Percent(float share) { return static_cast<int>(std::lround(share * 100000)); }

// Stops along an angle, or a circle from the centre out.
void GradientFill(xml_node sppr, const Shape& s) {
  xml_node fill = Add(sppr, "a:gradFill");
  fill.append_attribute("rotWithShape") = 1;
  xml_node list = Add(fill, "a:gsLst");
  for (const GradientStop& stop : s.gradient) {
    xml_node gs = Add(list, "a:gs");
    // Stops outside 0 to 1 are clamped to 0 and 100000.
    gs.append_attribute("pos") = std::clamp(Percent(stop.at), 0, 100000);
    Add(gs, "a:srgbClr").append_attribute("val") = Hex(stop.color).c_str();
  }
  if (!s.radial) {
    xml_node lin = Add(fill, "a:lin");
    // Degrees times 60000, reduced modulo 21600000, which is one full turn. For example, 450°
    // gives 27000000 % 21600000 = 5400000, which is 90°.
    lin.append_attribute("ang") = static_cast<long long>(std::lround(s.angle * 60000)) % 21600000;
    lin.append_attribute("scaled") = 0;
    return;
  }
  xml_node path = Add(fill, "a:path");
  path.append_attribute("path") = "circle";
  // The floor of 0.01 avoids dividing by zero for a flat box.
  const float w = std::max(0.01f, s.box.Width()), h = std::max(0.01f, s.box.Height());
  xml_node to = Add(path, "a:fillToRect");
  // Each value is the centre's distance from that side as a share of the box. For a box from 0 to
  // 100 with centreX 25, l is 25000 and r is 75000.
  to.append_attribute("l") = Percent((s.centreX - s.box.x0) / w);
  to.append_attribute("t") = Percent((s.centreY - s.box.y0) / h);
  to.append_attribute("r") = Percent((s.box.x1 - s.centreX) / w);
  to.append_attribute("b") = Percent((s.box.y1 - s.centreY) / h);
}

}  // namespace

void AddShape(xml_node tree, const Shape& s, const Placement& at, int id) {
  xml_node sp = Add(tree, "p:sp");
  xml_node nv = NonVisual(sp, "p:nvSpPr", id, "Shape " + std::to_string(id));
  Add(nv, "p:cNvSpPr");
  Add(nv, "p:nvPr");
  xml_node sppr = Add(sp, "p:spPr");
  xml_node xfrm = Transform(sppr, s.box, at);
  switch (s.geometry) {
    case Shape::Geometry::Rect:
      PresetGeometry(sppr, "rect");
      break;
    case Shape::Geometry::Line: {
      // The preset line runs from the top left to the bottom right corner.
      const PathCommand& a = s.path.front();
      const PathCommand& b = s.path.back();
      // The preset line runs down to the right. When the x and y changes have opposite signs, the
      // line is flipped. For example, (0,10) to (10,0) gives 10 × −10 < 0, so flipH is set. The
      // first and last path commands are read, so the path must not be empty.
      if ((b.x[0] - a.x[0]) * (b.y[0] - a.y[0]) < 0) xfrm.prepend_attribute("flipH") = 1;
      PresetGeometry(sppr, "line");
      break;
    }
    case Shape::Geometry::Path:
      CustomGeometry(sppr, s, at);
      break;
  }
  // A gradient takes precedence over the solid fill flag.
  if (!s.gradient.empty())
    GradientFill(sppr, s);
  else if (s.filled)
    SolidFill(sppr, s.fillColor, s.fillAlpha);
  else
    Add(sppr, "a:noFill");
  Outline(sppr, s, at);
}

namespace {

// Aspect is always locked, and a locked frame adds five more locks. The frame is returned with a
// blipFill holding only the blip. Callers complete the blipFill before adding p:spPr, which must
// come after it.
xml_node PictureFrame(xml_node tree, const std::string& relId, int id, bool locked) {
  xml_node pic = Add(tree, "p:pic");
  xml_node nv = NonVisual(pic, "p:nvPicPr", id, "Picture " + std::to_string(id));
  xml_node locks = Add(Add(nv, "p:cNvPicPr"), "a:picLocks");
  locks.append_attribute("noChangeAspect") = 1;
  if (locked)
    for (const char* lock : {"noGrp", "noSelect", "noRot", "noMove", "noResize"})
      locks.append_attribute(lock) = 1;
  Add(nv, "p:nvPr");
  xml_node fill = Add(pic, "p:blipFill");
  Add(fill, "a:blip").append_attribute("r:embed") = relId.c_str();
  return pic;
}

void Stretch(xml_node fill) { Add(Add(fill, "a:stretch"), "a:fillRect"); }

}  // namespace

void AddPicture(xml_node tree, const Picture& picture, const std::string& relId,
                const Placement& at, int id) {
  xml_node pic = PictureFrame(tree, relId, id, false);
  xml_node fill = pic.child("p:blipFill");
  // For example, an alpha of 0.5 gives amt 50000. Alpha of 0.995 and above is treated as opaque
  // and writes nothing.
  if (picture.alpha < 0.995f)
    Add(fill.child("a:blip"), "a:alphaModFix").append_attribute("amt") =
        static_cast<int>(std::lround(picture.alpha * 100000));
  const float crops[4] = {picture.cropLeft, picture.cropTop, picture.cropRight, picture.cropBottom};
  // srcRect has to come before the stretch element, so it is added before Stretch. Crops of 0.0005
  // or less are omitted. A crop of 0.1 gives 10000.
  if (std::any_of(std::begin(crops), std::end(crops), [](float c) { return c > 0.0005f; })) {
    xml_node src = Add(fill, "a:srcRect");
    const char* const sides[4] = {"l", "t", "r", "b"};
    for (int i = 0; i < 4; ++i)
      if (crops[i] > 0.0005f)
        src.append_attribute(sides[i]) = static_cast<int>(std::lround(crops[i] * 100000));
  }
  Stretch(fill);
  xml_node sppr = Add(pic, "p:spPr");
  xml_node xfrm = Transform(sppr, picture.box, at);
  // Both flips are prepended: flipH goes in last, so it ends up before flipV.
  if (picture.flipV) xfrm.prepend_attribute("flipV") = 1;
  if (picture.flipH) xfrm.prepend_attribute("flipH") = 1;
  PresetGeometry(sppr, "rect");
}

void AddLockedPicture(xml_node tree, const Model::Rect& box, const std::string& relId,
                      const Placement& at, int id) {
  xml_node pic = PictureFrame(tree, relId, id, true);
  Stretch(pic.child("p:blipFill"));
  xml_node sppr = Add(pic, "p:spPr");
  Transform(sppr, box, at);
  PresetGeometry(sppr, "rect");
}

}  // namespace PdfSdk::Slides
