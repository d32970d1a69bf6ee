#pragma once
// docType 3: one HTML file, its images as PNG beside it.
#include "converters/SdkConvertor.h"
#include "pdfsdk/WordConverters.h"

class CPDF2HtmlConvertor : public CSdkConvertor<PdfSdk::PdfToHtmlConverterBase> {
 public:
  CPDF2HtmlConvertor(const ConversionOptions& options, IConversionReport* report);
  int DoConvert(const std::string& source, const std::string& outFolder,
                const std::string& password,
                const std::optional<PdfSdk::PageRange>& range) override;
};
