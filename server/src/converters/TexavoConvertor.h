#pragma once
// docTypes 0 (RTF) and 1 (DOCX): editable word-processing documents.
#include "converters/SdkConvertor.h"
#include "pdfsdk/WordConverters.h"

class CTexavoConvertor : public CSdkConvertor<PdfSdk::PdfToWordConverterBase> {
 public:
  CTexavoConvertor(const ConversionOptions& options, IConversionReport* report);
  int DoConvert(const std::string& source, const std::string& outFolder,
                const std::string& password,
                const std::optional<PdfSdk::PageRange>& range) override;

 private:
  bool rtf_;                // docType 0
  int reconstructionMode_;  // recMode, -1 taken as 0 (flowing)
};
