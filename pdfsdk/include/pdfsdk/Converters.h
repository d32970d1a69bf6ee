#pragma once
// The concrete converter bases.
#include "pdfsdk/Converter.h"

namespace PdfSdk {

// ConversionType 1: renders each page of the range at Resolution() dpi into
// the output directory (created when missing), one file per page named
// "<title>_<page>.<ext>" (title: the source's file name without extension,
// page: 1-based; ext: bmp, jpg, png, tif, gif). Pages render in parallel on
// every core; a page over 40 million pixels is rendered at a lower
// resolution (logged). The resolution is recorded in every format but GIF.
// ConversionType 0: extracts every image XObject of the pages once, as
// "<title>_image_<n>.png" (n from 1 in order of first use), in gray or RGB,
// a soft mask kept as alpha; OutputType does not apply. When the document
// forbids copying and was not opened with the owner password, nothing is
// written and no progress event is raised; the result is status 0 with no
// paths. A document without images also gives status 0 with no paths and no
// output directory, but its progress reaches the end.
// OutputType: 1 BMP, 2 JPEG, 3 PNG, 4 TIFF, 5 GIF.
// Statuses: 2 for a source that cannot be opened (also a wrong password) or
// a range past the last page; 10 when a page cannot be loaded; 6, 7, 9 when
// the output cannot be written. A failed or cancelled run leaves no file.
class PdfToImageConverterBase : public ConverterBase {
 public:
  void SetConversionType(int type) { conversionType_ = type; }
  int ConversionType() const { return conversionType_; }
  void SetOutputType(int type) { outputType_ = type; }
  int OutputType() const { return outputType_; }
  void SetResolution(int dpi) { dpi_ = dpi; }
  int Resolution() const { return dpi_; }

 protected:
  ConversionResult ConvertOne(const Job& job) override;

 private:
  int conversionType_ = 1;
  int outputType_ = 3;
  int dpi_ = 150;
};

// UTF-8 text in MuPDF's block order (the content order, the reading order of
// ordinary documents), a form feed between pages, into "<title>.txt".
class PdfToTextConverterBase : public ConverterBase {
 protected:
  ConversionResult ConvertOne(const Job& job) override;
};

}  // namespace PdfSdk
