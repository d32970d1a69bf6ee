#pragma once
// The text of a slide: each paragraph of the page in a text box where it
// stood, with its fonts, sizes, colours and list markers, and its lines
// broken where the page broke them, so text that a presentation program sets
// in other fonts still stands where it did.
#include <vector>

#include "layout/Layout.h"
#include "slides/DrawingMl.h"

namespace PdfSdk::Slides {

// How far below the top of a text line the baseline stands, for text of
// this size set with this line step (points).
float BaselineDrop(float size, float step);

// Text boxes for paragraph p into the shape tree. A paragraph that runs on
// in another column gets a box there for that part. nextId: the next free
// shape id, advanced. opacity: how opaque the page drew the text (below 1
// the text lets what lies behind it show through, as on the page).
void AddTextBoxes(xml_node tree, const Layout::Paragraph& p, const Placement& at, int& nextId,
                  float opacity = 1);

// Paragraphs into a text body (table cells), one after the other.
void AddParagraphs(xml_node body, const std::vector<Layout::Paragraph>& paragraphs,
                   const Placement& at);

// The first baseline of paragraphs (0 when there is none).
float FirstBaseline(const std::vector<Layout::Paragraph>& paragraphs);

}  // namespace PdfSdk::Slides
