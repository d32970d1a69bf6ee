#pragma once
// Vector shapes and pictures of a slide.
#include <string>

#include "slides/DrawingMl.h"
#include "slides/PageDrawing.h"

namespace PdfSdk::Slides {

void AddShape(xml_node tree, const Shape& shape, const Placement& at, int id);

// relId: the relationship of the picture's image part.
void AddPicture(xml_node tree, const Picture& picture, const std::string& relId,
                const Placement& at, int id);

// A picture that covers box and cannot be selected: the background of a
// page that does not fill its slide.
void AddLockedPicture(xml_node tree, const Model::Rect& box, const std::string& relId,
                      const Placement& at, int id);

}  // namespace PdfSdk::Slides
