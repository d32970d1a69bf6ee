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

// Text recognition of the office converters (Word, text, HTML, Excel, CSV,
// PowerPoint).
inline void ConfigureTextRecovery(PdfSdk::ConverterBase& converter,
                                  const ConversionOptions& options) {
  if (!options.bOCR) {
    converter.SetTextRecoveryType(0);
  } else if (options.ocrLang.empty()) {
    converter.SetTextRecoveryEngine(0);
  } else {
    const std::string& lang = options.ocrLang;
    const bool cjk = lang == "ko" || lang == "ja" || lang == "zh" || lang == "zt";
    converter.SetTextRecoveryEngine(cjk ? 3 : 2);
    converter.SetTextRecoveryLanguage(lang);
  }
}
