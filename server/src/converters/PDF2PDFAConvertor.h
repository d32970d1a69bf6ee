#pragma once
// docType 9: the source as PDF/A-2B, placed beside the source as
// "<name>-2B.pdf" (never replacing a file), whatever the output folder.
#include "converters/SdkConvertor.h"
#include "pdfsdk/PdfConverters.h"

class CPDF2PDFAConvertor : public CSdkConvertor<PdfSdk::PdfToPdfAConverterBase> {
 public:
  CPDF2PDFAConvertor(const ConversionOptions& options, IConversionReport* report);
  int DoConvert(const std::string& source, const std::string& outFolder,
                const std::string& password,
                const std::optional<PdfSdk::PageRange>& range) override;
};
