/*
 * Converts the selected pages of a PDF into a workbook with one sheet per page, as XLSX or as
 * SpreadsheetML XML depending on outputType_. Source and target are opened together, and the
 * writer is bound to the output's temporary path. Each page's layout from PageSequence becomes a
 * Sheet, added in page order. Pages are not joined, so a table that crosses a page end stays split
 * across sheets. The writer's Finish saves the workbook as the write step of WriteTarget.
 */
#include <memory>
#include <set>

#include "ConversionSupport.h"
#include "layout/PageSequence.h"
#include "ocr/PageRecognition.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/SheetConverters.h"
#include "pdfsdk/Status.h"
#include "sheet/WorkbookWriter.h"
#include "word/OutputTarget.h"

namespace PdfSdk {
namespace {

constexpr const char* kCaller = "PdfToExcelConverterBase::Convert";

// "Page N"; a page the range names twice gets "Page N (2)" the second time,
// as sheet names must differ.
std::string SheetName(int page, std::set<std::string>& used) {
  const std::string base = "Page " + std::to_string(page);
  std::string name = base;
  // insert fails on a name already used, so a page 3 named three times gives "Page 3", "Page 3
  // (2)" and "Page 3 (3)".
  for (int k = 2; !used.insert(name).second; ++k) name = base + " (" + std::to_string(k) + ")";
  return name;
}

}  // namespace

ConversionResult PdfToExcelConverterBase::ConvertOne(const Job& job) {
  // This is checked before anything is opened, so an unknown type fails without opening source or
  // target.
  if (outputType_ != kOutputXml && outputType_ != kOutputXlsx) {
    WriteLog(std::string(kCaller) + ": unknown output type " + std::to_string(outputType_));
    return ConversionResult(StatusCode::Failed, {});
  }
  const bool xlsx = outputType_ == kOutputXlsx;
  detail::SourceAndTarget opened = detail::OpenSourceAndTarget(
      kCaller, job, xlsx ? ".xlsx" : ".xml",
      [this](const char* phase, int done) { ReportProgress(phase, done); });
  if (opened.status != 0) return ConversionResult(opened.status, {});
  detail::OpenedSource& source = opened.source;
  const std::unique_ptr<OutputFile>& out = opened.out;
  const std::string& target = opened.target;
  // The workbook is written under the output's temporary name and renamed
  // with it.
  const std::unique_ptr<Sheet::WorkbookWriter> writer =
      xlsx ? Sheet::NewXlsxWriter(out->TempPath()) : Sheet::NewSpreadsheetMlWriter(out->TempPath());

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
  std::set<std::string> names;
  for (int done = 0; pages.Next(layout, page, warning);) {
    if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
    if (!warning.empty()) ReportWarning(warning);
    // A nonzero status from the writer ends the conversion with that status.
    const int added = writer->AddSheet(Sheet::BuildSheet(layout, SheetName(page.number, names)));
    if (added != 0) return ConversionResult(added, {});
    ReportProgress(kPhasePage, ++done, total);
  }
  if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
  ReportProgress(kPhaseWriting, 0);
  // The lambda ignores its path argument because the writer already holds the temporary path from
  // its creation.
  const int status = detail::WriteTarget(
      kCaller, *out, target, [&](const std::string& /*path*/) { return writer->Finish(); });
  if (status != 0) return ConversionResult(status, {});
  ReportProgress(kPhaseWriting, 100);
  return ConversionResult(StatusCode::Success, {target});
}

}  // namespace PdfSdk
