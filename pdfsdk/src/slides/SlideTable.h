#pragma once
// A table of the page as a table frame: its grid, merged cells and text, and
// the borders and shading the page drew for it, which the frame takes from
// the drawing so they are not drawn twice.
#include "layout/Layout.h"
#include "slides/DrawingMl.h"
#include "slides/FaceWidths.h"
#include "slides/PageDrawing.h"

namespace PdfSdk::Slides {

// The built-in table style without borders or shading: a frame shows only
// what the page drew.
inline constexpr const char* kPlainTableStyle = "{2D5ABB26-0587-4C30-8999-92F81FD0307C}";

// Whether table is shown as a frame: it has two cells or more and the page
// drew rules or shading for it. Text merely aligned in columns stays in text
// boxes, where it stood.
bool AsFrame(const Layout::Table& table);

// The cells' edges come from the table finder, their look (width, colour)
// from the rules the page drew along them. widths: as for text boxes.
void AddTable(xml_node tree, const Layout::Table& table, PageDrawing& drawing, const Placement& at,
              int id, FaceWidths* widths = nullptr);

}  // namespace PdfSdk::Slides
