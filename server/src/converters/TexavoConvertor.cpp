/*
 * Converts to RTF or DOCX with the SDK's word converter, choosing the format at construction from
 * docType 0. DoConvert sets the reconstruction mode and output type before adding the source.
 */
#include "converters/TexavoConvertor.h"

CTexavoConvertor::CTexavoConvertor(const ConversionOptions& options, IConversionReport* report)
    : CCovertor(options, report),
      CSdkConvertor(options, report),
      rtf_(options.docType == 0),
      reconstructionMode_(options.recMode == -1 ? 0 : options.recMode) {
  ConfigureTextRecovery(*this, options);
}

int CTexavoConvertor::DoConvert(const std::string& source, const std::string& outFolder,
                                const std::string& password,
                                const std::optional<PdfSdk::PageRange>& range) {
  return RunConversion([&] {
    if (range) SetPageRange(*range);
    SetReconstructionMode(reconstructionMode_);
    SetOutputType(rtf_ ? kOutputRtf : kOutputDocx);
    AddSourceFile(source);
    SetOutputDirectory(outFolder);
    // This converter passes overwrite mode 0, while the other folder converters pass 1.
    SetOverwriteMode(0);
    SetPassword(password);
    SdkConvert();
  });
}
