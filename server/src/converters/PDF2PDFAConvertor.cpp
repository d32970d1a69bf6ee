#include "converters/PDF2PDFAConvertor.h"

#include <unistd.h>

#include <stdexcept>

#include "pdfsdk/Path.h"

namespace {

// "<folder>/<name>-2B.pdf" for "<folder>/<name>.<ext>"; throws for a file
// name without an extension.
std::string ArchivePath(const std::string& source) {
  const std::string name = PdfSdk::Path::GetFileName(source);
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos) throw std::runtime_error(source + " has no extension");
  return PdfSdk::Path::Combine(PdfSdk::Path::GetDirectoryName(source),
                               name.substr(0, dot) + "-2B.pdf");
}

}  // namespace

CPDF2PDFAConvertor::CPDF2PDFAConvertor(const ConversionOptions& options,
                                       IConversionReport* report)
    : CCovertor(options, report), CSdkConvertor(options, report) {
  if (!options.bOCR) {
    SetOcrType(2);
    SetOcrAlways(false);
  } else if (options.ocrLang.empty()) {
    SetOcrEngine(2);
    SetOcrLanguage("");
  } else {
    SetOcrEngine(OcrEngineFor(options.ocrLang));
    SetOcrLanguage(options.ocrLang);
  }
}

// The output folder, password and range are not used: the file goes beside
// the source.
int CPDF2PDFAConvertor::DoConvert(const std::string& source, const std::string& /*outFolder*/,
                                  const std::string& /*password*/,
                                  const std::optional<PdfSdk::PageRange>& /*range*/) {
  return RunConversion([&] {
    SetValidationMode(kPdfA2B);
    SetValidateOnly(false);
    AddSourceFile(source);
    SdkConvert();
    const auto& results = GetResults();
    if (results.empty()) return;
    const int status = results.front().Status();
    if ((status != 0 && status != 20) || results.front().GetPaths().empty()) return;
    // The SDK's file waits in a temporary folder of its own; it goes in
    // every case.
    const std::string made = results.front().GetPaths().front();
    struct Remove {
      std::string file;
      ~Remove() {
        ::unlink(file.c_str());
        ::rmdir(PdfSdk::Path::GetDirectoryName(file).c_str());
      }
    } remove{made};
    PdfSdk::Path::CopyFile(made, ArchivePath(source));
  });
}
