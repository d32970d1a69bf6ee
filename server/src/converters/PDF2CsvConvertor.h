#pragma once
// docType 7: one CSV file per table, named after the source with the
// table's number, in the output folder.
#include "converters/SdkConvertor.h"
#include "pdfsdk/SheetConverters.h"

class CPDF2CsvConvertor : public CSdkConvertor<PdfSdk::PdfToDataConverterBase> {
 public:
  CPDF2CsvConvertor(const ConversionOptions& options, IConversionReport* report);
  int DoConvert(const std::string& source, const std::string& outFolder,
                const std::string& password,
                const std::optional<PdfSdk::PageRange>& range) override;
};
