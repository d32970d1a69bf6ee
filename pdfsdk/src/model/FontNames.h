#pragma once
// Font names as a PDF gives them ("ABCDEF+Arial-BoldMT", "TimesNewRomanPSMT")
// turned into a family and style a word processor understands.
#include <string>

#include "pdfsdk/PageModel.h"

namespace PdfSdk::Model {

// name has its subset prefix stripped already; the flags are what the font
// program says about itself and are completed from the name.
Font DescribeFont(const std::string& name, bool bold, bool italic, bool monospace, bool serif);

}  // namespace PdfSdk::Model
