// ConverterBase's text recognition step, kept beside the engine it drives.
#include "ocr/PageRecognition.h"
#include "pdfsdk/Converter.h"

namespace PdfSdk {

std::shared_ptr<const Ocr::RecognizedPages> ConverterBase::RecognizeText(
    const Job& job, const std::vector<int>& pages) {
  Ocr::RecognitionJob recognition;
  recognition.source = job.source;
  recognition.password = job.password;
  recognition.pages = pages;
  recognition.settings.type = textRecoveryType_;
  recognition.settings.engine = textRecoveryEngine_;
  recognition.settings.language = textRecoveryLanguage_;
  // Once a page needed recognition, recognition and the conversion after it
  // count the pages once each; a document without scans sees only the
  // conversion's own page progress.
  recognition.progress = [this](int done, int total, int recognized) {
    if (recognized > 0) ReportProgress(kPhasePage, done, 2 * total);
  };
  recognition.cancelled = [this] { return IsCancelled(); };
  Ocr::RecognitionOutcome outcome = Ocr::RecognizePages(recognition);
  if (!outcome.pages.Empty()) pagesRecognized_ = static_cast<int>(pages.size());
  if (outcome.cancelled) Cancel();
  return std::make_shared<const Ocr::RecognizedPages>(std::move(outcome.pages));
}

}  // namespace PdfSdk
