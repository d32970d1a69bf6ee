#pragma once
// docType 8: a presentation (PPTX), one slide per page, into the output folder.
#include "converters/SdkConvertor.h"
#include "pdfsdk/PowerPointConverter.h"

class CPDF2PowerPointConvertor : public CSdkConvertor<PdfSdk::PdfToPowerPointConverterBase> {
 public:
  CPDF2PowerPointConvertor(const ConversionOptions& options, IConversionReport* report);
  int DoConvert(const std::string& source, const std::string& outFolder,
                const std::string& password,
                const std::optional<PdfSdk::PageRange>& range) override;
};
