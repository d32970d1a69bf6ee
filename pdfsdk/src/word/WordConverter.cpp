/*
 * Converts one PDF job into a single RTF or DOCX file. It checks the output type, opens the source
 * and target, runs text recognition, and then pulls page layouts one at a time into a document
 * writer. Last, it has the writer produce the target through WriteTarget. In exact mode pages come
 * straight from the PageSequence; otherwise a PageJoiner wraps the same sequence. Cancellation is
 * checked after recognition, before each page and before writing, and progress is reported per
 * page and for the writing phase.
 */
#include <memory>

#include "ConversionSupport.h"
#include "layout/PageJoiner.h"
#include "layout/PageSequence.h"
#include "layout/Rules.h"
#include "ocr/PageRecognition.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/OutputFile.h"
#include "pdfsdk/Status.h"
#include "pdfsdk/WordConverters.h"
#include "word/DocumentWriter.h"
#include "word/OutputTarget.h"

namespace PdfSdk {
namespace {
constexpr const char* kCaller = "PdfToWordConverterBase::Convert";
}

ConversionResult PdfToWordConverterBase::ConvertOne(const Job& job) {
  // Only these two types are accepted, and anything else fails before any file is opened.
  if (outputType_ != kOutputRtf && outputType_ != kOutputDocx) {
    WriteLog(std::string(kCaller) + ": unknown output type " + std::to_string(outputType_));
    return ConversionResult(StatusCode::Failed, {});
  }
  const bool rtf = outputType_ == kOutputRtf;
  detail::SourceAndTarget opened = detail::OpenSourceAndTarget(
      kCaller, job, rtf ? ".rtf" : ".docx",
      [this](const char* phase, int done) { ReportProgress(phase, done); });
  // A nonzero status from opening is returned unchanged, with no output paths.
  if (opened.status != 0) return ConversionResult(opened.status, {});
  detail::OpenedSource& source = opened.source;
  const std::unique_ptr<OutputFile>& out = opened.out;
  const std::string& target = opened.target;

  Word::WriterOptions options;
  // Only mode 1 selects exact mode; every other value gives flowing output.
  options.exact = reconstructionMode_ == 1;
  options.title = detail::SourceTitle(job.source);
  std::unique_ptr<Word::DocumentWriter> writer =
      rtf ? Word::NewRtfWriter(options) : Word::NewDocxWriter(options);
  // Recognition runs before extraction so that extract can point into its result. extract keeps
  // only a raw pointer, so recognized must stay alive through the whole page loop.
  const auto recognized = RecognizeText(job, source.pages);
  if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
  Model::ExtractOptions extract;
  extract.recognized = recognized.get();
  detail::FzDocument& doc = *source.document;
  Layout::PageSequence pages(doc.ctx(), doc.doc(), source.pages, extract);
  const int total = static_cast<int>(source.pages.size());
  ReportProgress(kPhasePage, 0, total);
  Layout::PageLayout layout;
  Model::Page page;
  std::string warning;
  // Flowing text runs on across page ends; exact mode keeps every page's own.
  Layout::PageJoiner joiner(pages);
  // layout, page and warning are reused by every call and filled in by whichever source is active.
  auto next = [&] {
    return options.exact ? pages.Next(layout, page, warning) : joiner.Next(layout, page, warning);
  };
  for (int done = 0; next();) {
    if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
    if (!warning.empty()) ReportWarning(warning);
    // Only exact mode turns rules into blocks, and it does so before the writer sees the page.
    if (options.exact) Layout::RulesToBlocks(layout);
    writer->AddPage(layout, page);
    ReportProgress(kPhasePage, ++done, total);
  }
  if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
  ReportProgress(kPhaseWriting, 0);
  // WriteTarget chooses the path to write, and the writer's Finish does the actual writing there.
  const int status = detail::WriteTarget(
      kCaller, *out, target, [&](const std::string& path) { return writer->Finish(path); });
  if (status != 0) return ConversionResult(status, {});
  ReportProgress(kPhaseWriting, 100);
  return ConversionResult(StatusCode::Success, {target});
}

}  // namespace PdfSdk
