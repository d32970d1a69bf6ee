#pragma once
// docType 10: the source as a tagged PDF, "<name>-tagged.pdf" where the SDK
// puts it (beside the source).
#include "converters/SdkConvertor.h"
#include "pdfsdk/PdfConverters.h"

class CPDF2TaggedPDFConvertor : public CSdkConvertor<PdfSdk::PdfToPdfConverterBase> {
 public:
  CPDF2TaggedPDFConvertor(const ConversionOptions& options, IConversionReport* report);
  int DoConvert(const std::string& source, const std::string& outFolder,
                const std::string& password,
                const std::optional<PdfSdk::PageRange>& range) override;
};
