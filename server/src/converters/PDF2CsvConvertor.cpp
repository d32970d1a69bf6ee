/*
 * Builds the CSV converter. The constructor sets text recognition from bOCR and ocrLang, and
 * DoConvert runs the shared folder conversion, whose result is the first SDK result's status.
 */
#include "converters/PDF2CsvConvertor.h"

CPDF2CsvConvertor::CPDF2CsvConvertor(const ConversionOptions& options, IConversionReport* report)
    : CCovertor(options, report), CSdkConvertor(options, report) {
  ConfigureTextRecovery(*this, options);
}

int CPDF2CsvConvertor::DoConvert(const std::string& source, const std::string& outFolder,
                                 const std::string& password,
                                 const std::optional<PdfSdk::PageRange>& range) {
  return ConvertIntoFolder(source, outFolder, password, range);
}
