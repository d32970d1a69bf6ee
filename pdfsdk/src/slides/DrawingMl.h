#pragma once
// Small pieces of DrawingML that every part of a slide uses: lengths in EMU,
// colours, and where a page lands on its slide.
#include <pugixml.hpp>

#include <cstdint>
#include <string>

#include "pdfsdk/PageModel.h"

namespace PdfSdk::Slides {

using pugi::xml_node;

inline constexpr const char* kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kNsR =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kNsP = "http://schemas.openxmlformats.org/presentationml/2006/main";

// Where a page stands on its slide: page points times scale, then moved.
struct Placement {
  float scale = 1;
  float dx = 0, dy = 0;  // points on the slide
  float X(float x) const { return dx + x * scale; }
  float Y(float y) const { return dy + y * scale; }
  float Len(float v) const { return v * scale; }
};

long long Emu(float points);

inline xml_node Add(xml_node parent, const char* name) { return parent.append_child(name); }

// "RRGGBB".
std::string Hex(std::uint32_t rgb);

// <a:solidFill><a:srgbClr val=".."/>, with <a:alpha> below 1.
void SolidFill(xml_node parent, std::uint32_t rgb, float alpha = 1);

// <a:xfrm> of a box given in page space.
xml_node Transform(xml_node parent, const Model::Rect& box, const Placement& at,
                   const char* name = "a:xfrm");

// The non-visual properties every shape carries: <cNvPr id name>.
xml_node NonVisual(xml_node parent, const char* kind, int id, const std::string& name);

}  // namespace PdfSdk::Slides
