#pragma once
// The converter base shared by every conversion kind. A host derives from one
// of the concrete bases (PdfToImageConverterBase ...), overrides OnProgress and
// OnWarning, sets the options, adds a source and calls Convert().
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdfsdk/PageRange.h"

namespace PdfSdk {

namespace Ocr {
class RecognizedPages;
}

// Phase names of progress events. The four phases count 0-100 each; "pageInfo"
// counts pages: Progress of MaxProgress.
inline constexpr const char* kPhasePreScan = "PDFPreScanInfoText";
inline constexpr const char* kPhaseLoading = "PDFLoadingInfoText";
inline constexpr const char* kPhaseConverting = "PDFConvertingInfoText";
inline constexpr const char* kPhaseWriting = "WritingFileMessage";
inline constexpr const char* kPhasePage = "pageInfo";

struct ProgressEventArgs {
  std::string StatusDescription;
  int Progress = 0;
  int MaxProgress = 100;
  int StatusCode = 0;
  void* CustomData = nullptr;
};

struct WarningEventArgs {
  std::string Message;
  void* CustomData = nullptr;
};

class ConversionResult {
 public:
  ConversionResult(int status, std::vector<std::string> paths)
      : status_(status), paths_(std::move(paths)) {}
  int Status() const { return status_; }
  const std::vector<std::string>& GetPaths() const { return paths_; }

 private:
  int status_;
  std::vector<std::string> paths_;
};

class ConverterBase {
 public:
  virtual ~ConverterBase();
  ConverterBase(const ConverterBase&) = delete;
  ConverterBase& operator=(const ConverterBase&) = delete;

  void AddSourceFile(const std::string& path);
  void SetPassword(const std::string& password);
  void SetPageRange(const PageRange& range);
  void SetOutputDirectory(const std::string& folder);
  void SetOverwriteMode(int mode);  // 0 never replaces (a free name is chosen), 1 replaces
  int OverwriteMode() const { return overwriteMode_; }
  void SetCustomData(void* data) { customData_ = data; }
  void* CustomData() const { return customData_; }

  // Text recognition of the converters that rebuild text (Word, HTML, text,
  // Excel, CSV, PowerPoint). TextRecoveryType: 0 recognises the pages without
  // usable text (scans, text that maps to no Unicode), 1 every page (the
  // recognised text replaces the page's own), 2 none. TextRecoveryEngine: 0
  // chooses by language, 2 the Latin engine, 3 the CJK engine. Language:
  // "en", "zh", "zt", "ja", "ko" ...; empty means English, and a language
  // without installed data falls back to English (logged).
  void SetTextRecoveryType(int type) { textRecoveryType_ = type; }
  int TextRecoveryType() const { return textRecoveryType_; }
  void SetTextRecoveryEngine(int engine) { textRecoveryEngine_ = engine; }
  int TextRecoveryEngine() const { return textRecoveryEngine_; }
  void SetTextRecoveryLanguage(const std::string& lang) { textRecoveryLanguage_ = lang; }
  const std::string& TextRecoveryLanguage() const { return textRecoveryLanguage_; }

  // Converts every source into the output directory (the source's folder when
  // none was set). One result per source, in order.
  void Convert();
  const std::vector<ConversionResult>& GetResults() const { return results_; }
  // Converts the first source into exactly this file; returns its status.
  int ConvertTo(const std::string& file, bool overwrite);
  // May be called from any thread, also from OnProgress: the running
  // conversion ends soon with status 1.
  void Cancel() { cancelled_.store(true); }

 protected:
  ConverterBase() = default;

  virtual void OnProgress(const ProgressEventArgs& /*args*/) {}
  virtual void OnWarning(const WarningEventArgs& /*args*/) {}

  // What a concrete base implements: converts one source. When targetFile is
  // set the output must go exactly there (ConvertTo); otherwise into folder,
  // named after the source, honouring OverwriteMode().
  struct Job {
    std::string source;
    std::string password;
    std::optional<PageRange> range;
    std::string folder;
    bool folderGiven = false;  // SetOutputDirectory was called; else folder is the source's
    std::string targetFile;
    bool overwrite = false;
  };
  virtual ConversionResult ConvertOne(const Job& job) = 0;

  // For concrete bases: raise a progress or warning event; true once cancelled.
  void ReportProgress(const char* phase, int progress, int maxProgress = 100);
  void ReportWarning(const std::string& message);
  bool IsCancelled() const { return cancelled_.load(); }

  // Recognises the text of those of pages that the text recovery settings
  // pick, on every core. Its page progress comes first: later page progress
  // events count on from it. Check IsCancelled() afterwards.
  std::shared_ptr<const Ocr::RecognizedPages> RecognizeText(const Job& job,
                                                            const std::vector<int>& pages);

 private:
  ConversionResult RunJob(const Job& job);

  std::vector<std::string> sources_;
  std::string password_;
  std::optional<PageRange> range_;
  std::string outputDirectory_;
  int overwriteMode_ = 0;
  void* customData_ = nullptr;
  int textRecoveryType_ = 0;
  int textRecoveryEngine_ = 0;
  std::string textRecoveryLanguage_;
  int pagesRecognized_ = 0;  // page progress already reported by RecognizeText
  std::vector<ConversionResult> results_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace PdfSdk
