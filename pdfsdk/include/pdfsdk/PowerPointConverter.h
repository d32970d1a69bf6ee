#pragma once
// PDF to a presentation (PPTX): one slide per page, with the page's text in
// text boxes where it stood, its images as pictures, its rules, boxes and
// simple shapes as shapes and its tables as tables, all editable; whatever
// has no editable form (gradients, masked or turned images, patterns) is
// kept in one background picture per slide, so nothing is lost.
#include "pdfsdk/Converter.h"

namespace PdfSdk {

// The output is named after the source with ".pptx". The slides take the
// size of the first page of the range; a page of another size is scaled
// down or up to fit its slide, keeping its proportions, and centred.
class PdfToPowerPointConverterBase : public ConverterBase {
 protected:
  ConversionResult ConvertOne(const Job& job) override;
};

}  // namespace PdfSdk
