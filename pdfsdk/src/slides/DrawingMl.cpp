/*
 * Helpers that build DrawingML nodes with pugixml: point lengths become EMU, colours become hex
 * fills, and a page-space box becomes an offset and extent through a Placement.
 */
#include "slides/DrawingMl.h"

#include <cmath>
#include <cstdio>

namespace PdfSdk::Slides {

// There are 12700 EMU to a point, so 1.5 points gives 19050.
long long Emu(float points) { return std::llround(static_cast<double>(points) * 12700.0); }

std::string Hex(std::uint32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06X", rgb & 0xFFFFFF);
  return buf;
}

void SolidFill(xml_node parent, std::uint32_t rgb, float alpha) {
  xml_node clr = Add(Add(parent, "a:solidFill"), "a:srgbClr");
  clr.append_attribute("val") = Hex(rgb).c_str();
  // An alpha of 0.995 or more counts as opaque and writes no <a:alpha>. An alpha of 0.5 gives val
  // 50000, and negative values clamp to 0.
  if (alpha < 0.995f)
    Add(clr, "a:alpha").append_attribute("val") =
        static_cast<int>(std::lround(std::fmax(0.f, alpha) * 100000));
}

xml_node Transform(xml_node parent, const Model::Rect& box, const Placement& at, const char* name) {
  xml_node xfrm = Add(parent, name);
  xml_node off = Add(xfrm, "a:off");
  off.append_attribute("x") = Emu(at.X(box.x0));
  off.append_attribute("y") = Emu(at.Y(box.y0));
  xml_node ext = Add(xfrm, "a:ext");
  // Inverted boxes get a zero extent, not a negative one.
  ext.append_attribute("cx") = Emu(at.Len(std::fmax(0.f, box.Width())));
  ext.append_attribute("cy") = Emu(at.Len(std::fmax(0.f, box.Height())));
  return xfrm;
}

xml_node NonVisual(xml_node parent, const char* kind, int id, const std::string& name) {
  xml_node nv = Add(parent, kind);
  xml_node c = Add(nv, "p:cNvPr");
  c.append_attribute("id") = id;
  c.append_attribute("name") = name.c_str();
  return nv;
}

}  // namespace PdfSdk::Slides
