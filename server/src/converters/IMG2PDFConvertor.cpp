/*
 * Merges a list of images into one PDF through the tool library that ToolKit loads, and reports
 * merge progress as a percentage. DoConvert splits the options' bar-separated file list and
 * derives the PDF path from the source. A missing library, an unusable path or a nonzero merge
 * result gives 3, and an exception gives 2. For example, source "/in/scan.jpg" with outFolder
 * "/out/" gives "/out/scan.pdf".
 */
#include "converters/IMG2PDFConvertor.h"

#include <exception>
#include <vector>

#include "converters/ToolKit.h"
#include "pdfsdk/Log.h"

namespace {

// The report comes back through the opaque pointer, so done 3 of total 4 reports 75. A zero total
// is skipped so that nothing is divided by zero.
void OnMergeProgress(int done, int total, void* report) {
  if (total > 0 && report) {
    static_cast<IConversionReport*>(report)->SetProgress(static_cast<int>(done * 100.0 / total));
  }
}

// Empty pieces are kept: "a.png||b.png" gives three parts with an empty middle one, and an empty
// text gives one empty part.
std::vector<std::string> SplitAtBars(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1) {
    parts.push_back(text.substr(start, bar - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

CIMG2PDFConvertor::CIMG2PDFConvertor(const ConversionOptions& options, IConversionReport* report)
    : CCovertor(options, report) {}

std::string CIMG2PDFConvertor::OutputFile(const std::string& outFolder, const std::string& source) {
  const auto dot = source.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return {};
  const std::string stem = source.substr(0, dot);
  const auto separator = stem.find_last_of("\\/");
  if (separator == std::string::npos || separator == 0) return {};
  std::string folder = outFolder;
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder + "/" + stem.substr(separator + 1) + ".pdf";
}

int CIMG2PDFConvertor::DoConvert(const std::string& source, const std::string& outFolder,
                                 const std::string& /*password*/,
                                 const std::optional<PdfSdk::PageRange>& /*range*/) {
  try {
    marrowkit::IToolKit* kit = ToolKit::Get();
    if (!kit) return 3;
    const std::vector<std::string> images = SplitAtBars(options_.filepaths);
    const std::string output = OutputFile(outFolder, source);
    if (output.empty()) return 3;
    const int rc = kit->MergeImages(images, output, OnMergeProgress, report_);
    ToolKit::Release();
    return rc == 0 ? 0 : 3;
  } catch (const std::exception& e) {
    PdfSdk::WriteLog("add some log...");
    PdfSdk::WriteLog(e.what());
    return 2;
  }
}
