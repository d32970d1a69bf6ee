#pragma once
// The fixed parts of a presentation package around its slides: one slide
// master with one blank layout, the theme, and the presentation, view and
// table-style properties.
#include <string>

namespace PdfSdk::Slides {

std::string SlideMaster();
std::string BlankLayout();
std::string Theme();
std::string PresentationProperties();
std::string ViewProperties();
std::string TableStyles();

}  // namespace PdfSdk::Slides
