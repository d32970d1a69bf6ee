/*
 * Converts to text through the shared folder conversion, with text recognition chosen in the
 * constructor from bOCR and ocrLang. The result is the first SDK result's status, or Failed when
 * there is none or an exception occurs.
 */
#include "converters/PDF2TextConvertor.h"

CPDF2TextConvertor::CPDF2TextConvertor(const ConversionOptions& options, IConversionReport* report)
    : CCovertor(options, report), CSdkConvertor(options, report) {
  ConfigureTextRecovery(*this, options);
}

int CPDF2TextConvertor::DoConvert(const std::string& source, const std::string& outFolder,
                                  const std::string& password,
                                  const std::optional<PdfSdk::PageRange>& range) {
  return ConvertIntoFolder(source, outFolder, password, range);
}
