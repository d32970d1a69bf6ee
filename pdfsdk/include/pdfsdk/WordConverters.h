#pragma once
// Converters to editable documents: word processing (DOCX, RTF) and HTML.
// Both rebuild the document's structure (paragraphs, headings, lists,
// tables, images, running header and footer) from the page content.
#include "pdfsdk/Converter.h"

namespace PdfSdk {

// OutputType: 1 RTF, 4 DOCX. ReconstructionMode: 0 flowing (editable
// paragraphs and tables), 1 exact (every block in a frame at its place).
// The output is named after the source with ".docx" or ".rtf".
class PdfToWordConverterBase : public ConverterBase {
 public:
  static constexpr int kOutputRtf = 1;
  static constexpr int kOutputDocx = 4;

  void SetReconstructionMode(int mode) { reconstructionMode_ = mode; }
  int ReconstructionMode() const { return reconstructionMode_; }
  void SetOutputType(int type) { outputType_ = type; }
  int OutputType() const { return outputType_; }

 protected:
  ConversionResult ConvertOne(const Job& job) override;

 private:
  int reconstructionMode_ = 0;
  int outputType_ = kOutputDocx;
};

// One ".html" file named after the source; its images go beside it into the
// folder "<name>_files". ImageType 0: PNG (the only type).
class PdfToHtmlConverterBase : public ConverterBase {
 public:
  void SetImageType(int type) { imageType_ = type; }
  int ImageType() const { return imageType_; }

 protected:
  ConversionResult ConvertOne(const Job& job) override;

 private:
  int imageType_ = 0;
};

}  // namespace PdfSdk
