/*
 * Converts to PowerPoint through CSdkConvertor's shared folder conversion, after the constructor
 * sets text recognition from bOCR and ocrLang. The range, password and output folder pass straight
 * to the SDK.
 */
#include "converters/PDF2PowerPointConvertor.h"

CPDF2PowerPointConvertor::CPDF2PowerPointConvertor(const ConversionOptions& options,
                                                   IConversionReport* report)
    : CCovertor(options, report), CSdkConvertor(options, report) {
  ConfigureTextRecovery(*this, options);
}

int CPDF2PowerPointConvertor::DoConvert(const std::string& source, const std::string& outFolder,
                                        const std::string& password,
                                        const std::optional<PdfSdk::PageRange>& range) {
  return ConvertIntoFolder(source, outFolder, password, range);
}
