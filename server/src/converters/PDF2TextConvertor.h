/*
 * Declares the text converter, which pairs the SDK's text converter base with CCovertor's per-item
 * flow and overrides only DoConvert.
 */
#pragma once
// docType 2: UTF-8 text into the output folder.
#include "converters/SdkConvertor.h"
#include "pdfsdk/Converters.h"

class CPDF2TextConvertor : public CSdkConvertor<PdfSdk::PdfToTextConverterBase> {
 public:
  CPDF2TextConvertor(const ConversionOptions& options, IConversionReport* report);
  int DoConvert(const std::string& source, const std::string& outFolder,
                const std::string& password,
                const std::optional<PdfSdk::PageRange>& range) override;
};
