#pragma once
// A paragraph placed where the page has it (exact mode) keeps the page's line
// breaks, and each line's characters are spaced so that the face a reader
// sets it in ends the line where the source's face ended it: readers stand
// in faces of other widths for the fonts a PDF embeds.
#include <string>
#include <vector>

#include "layout/Layout.h"

namespace PdfSdk::Word {

struct LinePiece {
  size_t run = 0;    // index into the paragraph's runs
  std::string text;  // ends with '\n' where a line ends
  int spacing = 0;   // added after each character, twentieths of a point
};

struct SourceLineText {
  std::vector<LinePiece> pieces;
  // Every line's spacing was known: the lines end where the source's did,
  // with no stretching left for the reader to do.
  bool measured = false;
};

// p cut where the step from one baseline to the next is not the paragraph's
// own (a listing's blank line, a wider gap between paragraphs read as one), so
// each part can be placed at its own first baseline. The first part keeps the
// top border, list marker and first-line indent; the last the bottom border.
// Just p when its steps are even. Shaded text is cut only where a step is
// wider than its own, and between its parts stands a shaded paragraph without
// text as high as the extra space: written one after another in one frame,
// they keep one box and each line where the page has it.
std::vector<Layout::Paragraph> EvenStretches(const Layout::Paragraph& p);

// p's text line by line as the source set it (a list item's first line is
// measured from its hanging indent, where the text after the marker starts).
// No pieces when p has no source lines or holds computed fields.
SourceLineText BySourceLines(const Layout::Paragraph& p);

// Twentieths of a point to add after each character of a monospaced run so
// that the reader's fixed-pitch face sets it as wide as the source's did (a
// typewriter face of 0.525 em stood in for by one of 0.6 em would wrap code
// lines the page kept whole). 0 for other runs, raised or lowered text, and
// faces whose widths are not known.
int FixedPitchSpacing(const Layout::Run& run);

}  // namespace PdfSdk::Word
