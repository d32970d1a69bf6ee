#pragma once
// The concrete converter bases.
#include "pdfsdk/Converter.h"

namespace PdfSdk {

// ConversionType 1: renders pages to image files (one per page) in the output
// directory; ConversionType 0: extracts the embedded images as PNG.
// OutputType: 1 BMP, 2 JPEG, 3 PNG, 4 TIFF, 5 GIF.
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

// UTF-8 text in reading order, a form feed between pages.
class PdfToTextConverterBase : public ConverterBase {
 protected:
  ConversionResult ConvertOne(const Job& job) override;
};

}  // namespace PdfSdk
