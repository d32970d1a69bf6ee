#pragma once
// docTypes 5 (XLSX) and 6 (Excel 2003 XML): one workbook named after the
// source, in the output folder.
#include "converters/SdkConvertor.h"
#include "pdfsdk/SheetConverters.h"

class CPDF2ExcelConvertor : public CSdkConvertor<PdfSdk::PdfToExcelConverterBase> {
 public:
  CPDF2ExcelConvertor(const ConversionOptions& options, IConversionReport* report);
  int DoConvert(const std::string& source, const std::string& outFolder,
                const std::string& password,
                const std::optional<PdfSdk::PageRange>& range) override;

  // The workbook's path: the output folder, "/" unless it already ends in a
  // separator, and the source's file name with ".xlsx" or ".xml" in place of
  // its extension. Without an output folder the workbook goes beside the
  // source.
  static std::string WorkbookFile(const std::string& outFolder, const std::string& source,
                                  bool xlsx);

 private:
  bool xlsx_;  // docType 5
};
