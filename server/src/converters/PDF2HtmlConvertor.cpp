/*
 * Converts to HTML after the constructor sets text recognition from the options. DoConvert sets
 * the range, source, image type 0, overwrite mode 1, output folder and password before converting,
 * and returns the first result's status.
 */
#include "converters/PDF2HtmlConvertor.h"

CPDF2HtmlConvertor::CPDF2HtmlConvertor(const ConversionOptions& options, IConversionReport* report)
    : CCovertor(options, report), CSdkConvertor(options, report) {
  ConfigureTextRecovery(*this, options);
}

int CPDF2HtmlConvertor::DoConvert(const std::string& source, const std::string& outFolder,
                                  const std::string& password,
                                  const std::optional<PdfSdk::PageRange>& range) {
  return RunConversion([&] {
    if (range) SetPageRange(*range);
    AddSourceFile(source);
    SetImageType(0);
    SetOverwriteMode(1);
    SetOutputDirectory(outFolder);
    SetPassword(password);
    SdkConvert();
  });
}
