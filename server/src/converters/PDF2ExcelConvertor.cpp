/*
 * Converts to one workbook whose format, XLSX or Excel 2003 XML, is fixed at construction from
 * docType. DoConvert applies the range, source, output type and password, then ConvertTo writes
 * the file that WorkbookFile names.
 */
#include "converters/PDF2ExcelConvertor.h"

#include "pdfsdk/Path.h"
#include "protocol/Contract.h"

CPDF2ExcelConvertor::CPDF2ExcelConvertor(const ConversionOptions& options,
                                         IConversionReport* report)
    : CCovertor(options, report),
      CSdkConvertor(options, report),
      xlsx_(options.docType == protocol::kDocXlsx) {
  ConfigureTextRecovery(*this, options);
}

std::string CPDF2ExcelConvertor::WorkbookFile(const std::string& outFolder,
                                              const std::string& source, bool xlsx) {
  // No folder: beside the source, as every other converter does (not "/").
  std::string file = outFolder.empty() ? PdfSdk::Path::GetDirectoryName(source) : outFolder;
  // A source given as a bare file name, with no output folder, has an empty directory name and
  // falls back to the current directory.
  if (file.empty()) file = ".";
  // For example, outFolder "/out" and source "/in/a.pdf" with xlsx give "/out/a.xlsx".
  if (file.back() != '\\' && file.back() != '/') file += '/';
  return file +
         PdfSdk::Path::ChangeExtension(PdfSdk::Path::GetFileName(source), xlsx ? ".xlsx" : ".xml");
}

int CPDF2ExcelConvertor::DoConvert(const std::string& source, const std::string& outFolder,
                                   const std::string& password,
                                   const std::optional<PdfSdk::PageRange>& range) {
  return RunConversion([&] {
    if (range) SetPageRange(*range);
    AddSourceFile(source);
    SetOutputType(xlsx_ ? kOutputXlsx : kOutputXml);
    SetPassword(password);
    ConvertTo(WorkbookFile(outFolder, source, xlsx_), true);
  });
}
