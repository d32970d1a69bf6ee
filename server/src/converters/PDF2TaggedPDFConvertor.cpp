#include "converters/PDF2TaggedPDFConvertor.h"

CPDF2TaggedPDFConvertor::CPDF2TaggedPDFConvertor(const ConversionOptions& options,
                                                 IConversionReport* report)
    : CCovertor(options, report), CSdkConvertor(options, report) {
  if (!options.bOCR) {
    SetOcrType(2);
  } else if (options.ocrLang.empty()) {
    SetOcrEngine(0);
  } else {
    SetOcrEngine(OcrEngineFor(options.ocrLang));
    SetOcrLanguage(options.ocrLang);
  }
}

// The output folder and range are not used: the whole document is tagged
// where the SDK puts it.
int CPDF2TaggedPDFConvertor::DoConvert(const std::string& source, const std::string& /*outFolder*/,
                                       const std::string& password,
                                       const std::optional<PdfSdk::PageRange>& /*range*/) {
  return RunConversion([&] {
    AddSourceFile(source);
    SetOverwriteMode(1);
    SetPassword(password);
    SetCreateTags(true);
    SdkConvert();
  });
}
