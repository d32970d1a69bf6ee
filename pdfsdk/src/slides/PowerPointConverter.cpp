#include "pdfsdk/PowerPointConverter.h"

#include <exception>
#include <memory>
#include <optional>

#include "ConversionSupport.h"
#include "layout/PageSequence.h"
#include "model/PageExtractor.h"
#include "ocr/PageRecognition.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Status.h"
#include "slides/PresentationWriter.h"
#include "word/OutputTarget.h"

namespace PdfSdk {
namespace {
constexpr const char* kCaller = "PdfToPowerPointConverterBase::Convert";
}

ConversionResult PdfToPowerPointConverterBase::ConvertOne(const Job& job) {
  detail::SourceAndTarget opened = detail::OpenSourceAndTarget(
      kCaller, job, ".pptx", [this](const char* phase, int done) { ReportProgress(phase, done); });
  if (opened.status != 0) return ConversionResult(opened.status, {});
  OutputFile& out = *opened.out;
  const std::string& target = opened.target;

  const auto recognized = RecognizeText(job, opened.source.pages);
  if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
  Slides::PresentationWriter writer(detail::SourceTitle(job.source));
  detail::FzDocument& doc = *opened.source.document;
  // Turned text stays in the background picture, where it keeps its angle.
  Model::ExtractOptions extract;
  extract.uprightTextOnly = true;
  extract.recognized = recognized.get();
  // Labels of figures stay text boxes over the figures' pictures.
  Layout::AnalyseOptions analyse;
  analyse.figureText = true;
  Layout::PageSequence pages(doc.ctx(), doc.doc(), opened.source.pages, extract, analyse);
  const int total = static_cast<int>(opened.source.pages.size());
  ReportProgress(kPhasePage, 0, total);
  Layout::PageLayout layout;
  Model::Page page;
  std::string warning;
  for (int done = 0; pages.Next(layout, page, warning);) {
    if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
    if (!warning.empty()) ReportWarning(warning);
    // The page's content runs again for the shapes and the background; a
    // page whose drawing cannot be read still gets its text. A recognised
    // scan is its text alone: its picture would show the text twice.
    std::unique_ptr<Model::PageDisplayList> list;
    std::optional<Slides::PageDrawing> drawing;
    const bool scan = recognized->Find(page.number) != nullptr;
    try {
      if (!scan) {
        list = std::make_unique<Model::PageDisplayList>(doc.ctx(), doc.doc(), page.number - 1);
        drawing.emplace(doc.ctx(), list->List(), Model::PageMatrix(list->Bounds(), page.turn),
                        page);
      }
    } catch (const std::exception& e) {
      ReportWarning("page " + std::to_string(page.number) + ": " + e.what());
      drawing.reset();
    }
    const int status = writer.AddSlide(layout, page, drawing ? &*drawing : nullptr);
    if (status != 0) {
      WriteLog(std::string(kCaller) + ": cannot store the slide of page " +
               std::to_string(page.number));
      return ConversionResult(status, {});
    }
    ReportProgress(kPhasePage, ++done, total);
  }
  if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
  ReportProgress(kPhaseWriting, 0);
  const int written = detail::WriteTarget(
      kCaller, out, target, [&](const std::string& path) { return writer.Finish(path); });
  if (written != 0) return ConversionResult(written, {});
  ReportProgress(kPhaseWriting, 100);
  return ConversionResult(StatusCode::Success, {target});
}

}  // namespace PdfSdk
