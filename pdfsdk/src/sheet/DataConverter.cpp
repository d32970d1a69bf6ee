/*
 * Turns the selected pages of a PDF into CSV files, one per table. Pages come through a joiner, so
 * a table that runs over a page end arrives as one block. Paragraph text is kept only until the
 * first table appears, and it becomes the single output when the document has no table. Every file
 * is written with a UTF-8 byte order mark through PendingOutputs, all are committed together, and
 * the folder guard is kept only after that commit. Cancellation is checked after recognition, on
 * each page and after the loop.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "ConversionSupport.h"
#include "layout/PageJoiner.h"
#include "layout/PageSequence.h"
#include "ocr/PageRecognition.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Path.h"
#include "pdfsdk/SheetConverters.h"
#include "pdfsdk/Status.h"
#include "sheet/Csv.h"
#include "sheet/SheetModel.h"

namespace PdfSdk {
namespace {

constexpr const char* kCaller = "PdfToDataConverterBase::Convert";
constexpr char kBom[] = "\xEF\xBB\xBF";

}  // namespace

ConversionResult PdfToDataConverterBase::ConvertOne(const Job& job) {
  ReportProgress(kPhaseLoading, 0);
  detail::OpenedSource source = detail::OpenSource(kCaller, job.source, job.password, job.range);
  if (source.status != 0) return ConversionResult(source.status, {});
  ReportProgress(kPhaseLoading, 100);

  // extract only borrows the recognition result through a raw pointer, and the owning pointer
  // stays alive for the rest of the function.
  const auto recognized = RecognizeText(job, source.pages);
  if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
  Model::ExtractOptions extract;
  extract.recognized = recognized.get();
  detail::FzDocument& doc = *source.document;
  Layout::PageSequence pages(doc.ctx(), doc.doc(), source.pages, extract);
  // Tables that go on over a page end come out of the joiner as one.
  Layout::PageJoiner joiner(pages);
  const int total = static_cast<int>(source.pages.size());
  ReportProgress(kPhasePage, 0, total);
  std::vector<std::string> tables;
  std::string text;  // the document's text, for a document without tables
  Layout::PageLayout layout;
  Model::Page page;
  std::string warning;
  for (int done = 0; joiner.Next(layout, page, warning);) {
    if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
    if (!warning.empty()) ReportWarning(warning);
    for (const Layout::Block& b : layout.blocks) {
      // Paragraphs are collected only while no table has been met, and any text gathered before
      // the first table is dropped later if a table exists.
      if (b.kind == Layout::BlockKind::Table) {
        tables.push_back(Sheet::TableCsv(b.table));
      } else if (b.kind == Layout::BlockKind::Paragraph && tables.empty()) {
        const std::string p = Sheet::ParagraphText(b.paragraph);
        if (!p.empty()) text += Sheet::TextRecord(p);
      }
    }
    ReportProgress(kPhasePage, ++done, total);
  }
  if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});

  // Named after the source in the output folder, or after the file asked for.
  const std::string folder =
      job.targetFile.empty() ? job.folder : Path::GetDirectoryName(job.targetFile);
  const std::string title =
      detail::SourceTitle(job.targetFile.empty() ? job.source : job.targetFile);
  std::vector<std::string> names;
  // With no tables the output is title.csv holding the paragraph records, or just the byte order
  // mark if there were none; three tables give title_1.csv to title_3.csv in reading order.
  if (tables.empty()) {
    tables.push_back(std::move(text));
    names.push_back(title + ".csv");
  } else {
    for (size_t n = 1; n <= tables.size(); ++n)
      names.push_back(title + "_" + std::to_string(n) + ".csv");
  }

  ReportProgress(kPhaseWriting, 0);
  detail::FolderGuard guard(folder.empty() ? "." : folder);
  if (int status = detail::CreateFolders(kCaller, folder.empty() ? "." : folder); status != 0)
    return ConversionResult(status, {});
  detail::PendingOutputs outputs(tables.size());
  for (size_t i = 0; i < tables.size(); ++i) {
    int status = 0;
    const std::string path =
        ChooseOutputPath(Path::Combine(folder, names[i]), job.overwrite ? 1 : 0);
    OutputFile* file = outputs.Open(i, path, &status);
    if (!file) return ConversionResult(status, {});
    std::fputs(kBom, file->Stream());
    std::fwrite(tables[i].data(), 1, tables[i].size(), file->Stream());
    if ((status = outputs.Finish(i)) != 0) return ConversionResult(status, {});
    // This reports the percent of files written: with three tables it reports 2*100/3 = 66 after
    // the second.
    ReportProgress(kPhaseWriting, static_cast<int>((i + 1) * 100 / tables.size()));
  }
  if (int status = outputs.CommitAll(kCaller); status != 0) return ConversionResult(status, {});
  // Reached only when every file has committed; any earlier return leaves the guard unkept.
  guard.Keep();
  return ConversionResult(StatusCode::Success, outputs.Paths());
}

}  // namespace PdfSdk
