#pragma once
// Invisible text over recognised pages, so a scan can be searched, selected
// and read aloud while it looks exactly as before. The text is drawn in text
// render mode 3 with an embedded font whose one glyph is empty, each word
// stretched over the word it was read from.
#include <string>

#include "Context.h"

namespace PdfSdk::Ocr {
class RecognizedPages;
}

namespace PdfSdk::PdfA {

// The program of the text layer's font. Throws std::runtime_error when it
// cannot be read.
std::string TextLayerFont();

// Adds a text layer to every page of doc that recognized has. MuPDF errors
// pass through: call it inside fz_try.
void AddTextLayers(fz_context* ctx, pdf_document* doc, const Ocr::RecognizedPages& recognized,
                   const std::string& font);

}  // namespace PdfSdk::PdfA
