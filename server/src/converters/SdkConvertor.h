#pragma once
// What every converter built on an SDK converter class shares: the progress
// hook (the job's progress, and cancel when a command was posted), a silent
// warning hook, and the edge where SDK exceptions become status 2.
#include <exception>
#include <optional>
#include <string>

#include "converters/Covertor.h"
#include "pdfsdk/Converter.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Status.h"

template <typename SdkBase>
class CSdkConvertor : public SdkBase, public virtual CCovertor {
 protected:
  CSdkConvertor(const ConversionOptions& options, IConversionReport* report)
      : CCovertor(options, report) {}

  void OnProgress(const PdfSdk::ProgressEventArgs& args) override {
    if (CCovertor::OnProgress(args.StatusDescription, args.Progress, args.MaxProgress)) {
      this->Cancel();
    }
  }
  void OnWarning(const PdfSdk::WarningEventArgs& /*args*/) override {}

  // The SDK's Convert(); CCovertor has a Convert of its own.
  void SdkConvert() { SdkBase::Convert(); }

  // The steps of the converters that write into the output folder under the
  // source's name (text, CSV, PowerPoint).
  int ConvertIntoFolder(const std::string& source, const std::string& outFolder,
                        const std::string& password,
                        const std::optional<PdfSdk::PageRange>& range) {
    return RunConversion([&] {
      if (range) this->SetPageRange(*range);
      this->AddSourceFile(source);
      this->SetOutputDirectory(outFolder);
      this->SetOverwriteMode(1);
      this->SetPassword(password);
      SdkConvert();
    });
  }

  // Runs `steps` (settings, Convert) and returns the first result's status;
  // an SDK exception gives 2.
  template <typename Steps>
  int RunConversion(Steps steps) {
    try {
      steps();
      const auto& results = this->GetResults();
      return results.empty() ? PdfSdk::StatusCode::Failed : results.front().Status();
    } catch (const std::exception& e) {
      PdfSdk::WriteLog("add some log...");
      PdfSdk::WriteLog(e.what());
      return PdfSdk::StatusCode::Failed;
    }
  }
};

// The recognition engine a language takes: 3 (CJK) for Korean, Japanese and
// Chinese, 2 (Latin) for the rest. The codes compare exactly.
inline int OcrEngineFor(const std::string& lang) {
  return lang == "ko" || lang == "ja" || lang == "zh" || lang == "zt" ? 3 : 2;
}

// Text recognition of the office converters (Word, text, HTML, Excel, CSV,
// PowerPoint). Without "bOCR" only pages without usable text (scans) are
// recognised; with it every page is, in the language "ocrLang" names.
inline void ConfigureTextRecovery(PdfSdk::ConverterBase& converter,
                                  const ConversionOptions& options) {
  if (!options.bOCR) {
    converter.SetTextRecoveryType(0);
    return;
  }
  converter.SetTextRecoveryType(1);
  if (options.ocrLang.empty()) {
    converter.SetTextRecoveryEngine(0);
  } else {
    converter.SetTextRecoveryEngine(OcrEngineFor(options.ocrLang));
    converter.SetTextRecoveryLanguage(options.ocrLang);
  }
}
