#pragma once
// The text of a slide: each paragraph of the page in a text box where it
// stood, with its fonts, sizes, colours and list markers, and its lines
// broken where the page broke them, so text that a presentation program sets
// in other fonts still stands where it did.
#include <vector>

#include "layout/Layout.h"
#include "slides/DrawingMl.h"
#include "slides/FaceWidths.h"

namespace PdfSdk::Slides {

// How far below the top of a text line the baseline stands, for text of
// this size set with this line step (points).
float BaselineDrop(float size, float step);

// How text is set beyond its own styles.
struct TextLook {
  // How opaque the page drew the text: below 1 the text lets what lies
  // behind it show through, as on the page.
  float opacity = 1;
  // With them, text whose family has known widths is spaced out or closer
  // so each run takes the width it took on the page.
  FaceWidths* widths = nullptr;
};

// Text boxes for paragraph p into the shape tree. A paragraph that runs on
// in another column gets a box there for that part. nextId: the next free
// shape id, advanced.
void AddTextBoxes(xml_node tree, const Layout::Paragraph& p, const Placement& at, int& nextId,
                  const TextLook& look = {});

// Paragraphs into a text body (table cells), one after the other.
void AddParagraphs(xml_node body, const std::vector<Layout::Paragraph>& paragraphs,
                   const Placement& at, const TextLook& look = {});

// The first baseline of paragraphs (0 when there is none).
float FirstBaseline(const std::vector<Layout::Paragraph>& paragraphs);

}  // namespace PdfSdk::Slides
