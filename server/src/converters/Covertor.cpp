#include "converters/Covertor.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <exception>

#include "JobJournal.h"
#include "WriteLog.h"
#include "converters/CreateConvertor.h"
#include "converters/ToolKit.h"
#include "pdfsdk/PdfDocument.h"
#include "pdfsdk/Status.h"
#include "protocol/Contract.h"

namespace {

bool Contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

bool EqualsNoCase(const std::string& a, const char* b) {
  const std::string_view bv(b);
  return a.size() == bv.size() && std::equal(a.begin(), a.end(), bv.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Opens the document, hands it to use (which may keep it) and closes it. A
// failure becomes the error code: 1 when a password is needed, 2 when the message has badOpen, 3
// for anything else.
template <typename Use>
void WithDocument(const std::string& path, const std::string& password, const char* badOpen,
                  int* errorCode, std::string* errorMsg, Use use) {
  *errorCode = 0;
  errorMsg->clear();
  try {
    auto document = std::make_unique<PdfSdk::Pdf::PdfDocument>(path);
    document->Open(password);
    use(document);
    if (document) document->Close();
  } catch (const std::exception& e) {
    *errorMsg = e.what();
    *errorCode = Contains(*errorMsg, PdfSdk::Pdf::kPasswordProtectedText) ? 1
                 : Contains(*errorMsg, badOpen)                           ? 2
                                                                          : 3;
  } catch (...) {
    // Not a success: the document did not open or was not read.
    *errorCode = 3;
  }
}

}  // namespace

void CCovertor::GetPageCount(const std::string& path, const std::string& password, int* count,
                             int* errorCode, std::string* errorMsg) {
  *count = 0;
  WithDocument(path, password, PdfSdk::Pdf::kCannotBeOpenedText, errorCode, errorMsg,
               [count](std::unique_ptr<PdfSdk::Pdf::PdfDocument>& document) {
                 *count = static_cast<int>(document->GetPages().size());
               });
  // Not counted when anything failed, also when closing did.
  if (*errorCode != 0) *count = 0;
}

void CCovertor::CheckPassword(const std::string& path, const std::string& password, int* errorCode,
                              std::string* errorMsg) {
  WithDocument(path, password, PdfSdk::Pdf::kBadDataOpeningText, errorCode, errorMsg,
               [](std::unique_ptr<PdfSdk::Pdf::PdfDocument>&) {});
}

// The four phases each fill a quarter of 0-100; "pageInfo" counts pages. A page
// event without a maximum leaves the progress as it is.
int CCovertor::ProgressFor(const std::string& description, int progress, int maxProgress,
                           int current) {
  if (EqualsNoCase(description, "PDFPreScanInfoText")) return progress / 4;
  if (EqualsNoCase(description, "PDFLoadingInfoText")) return progress / 4 + 25;
  if (EqualsNoCase(description, "PDFConvertingInfoText")) return progress / 4 + 50;
  if (EqualsNoCase(description, "WritingFileMessage")) return progress / 4 + 75;
  if (EqualsNoCase(description, "pageInfo")) {
    if (maxProgress <= 0) return current;
    return static_cast<int>(progress * 100.0 / maxProgress);
  }
  return current;
}

bool CCovertor::OnProgress(const std::string& description, int progress, int maxProgress) {
  if (!report_) return false;
  report_->SetProgress(ProgressFor(description, progress, maxProgress, report_->Progress()));
  return report_->CancelRequested();
}

bool CCovertor::CheckPageRange(const ConversionItem& item, std::optional<PdfSdk::PageRange>* range,
                               std::unique_ptr<PdfSdk::Pdf::PdfDocument>* document) {
  range->reset();
  if (item.convertRange.empty()) return true;
  int count = 0;
  int errorCode = 0;
  std::string errorMsg;
  // A document that cannot be opened counts 0 pages, so any range fails.
  WithDocument(item.filePath, item.passWord, PdfSdk::Pdf::kCannotBeOpenedText, &errorCode,
               &errorMsg, [&](std::unique_ptr<PdfSdk::Pdf::PdfDocument>& opened) {
                 count = static_cast<int>(opened->GetPages().size());
                 *document = std::move(opened);
               });
  if (errorCode != 0) count = 0;
  *range = PdfSdk::PageRange::Parse(item.convertRange);
  const int last = *range ? (*range)->Last() : -1;
  return last >= 0 && last <= count;
}

void CCovertor::Convert(const ConversionItem& item, const std::string& outFolder) {
  if (!report_) return;
  currentId_ = item.id;
  std::string workFolder;
  std::string workFile;
  int result;
  try {
    std::optional<PdfSdk::PageRange> range;
    std::unique_ptr<PdfSdk::Pdf::PdfDocument> document;
    if (!item.bConvertToPDF && !CheckPageRange(item, &range, &document)) {
      WriteLog("CCovertor::Convert page range \"%s\" rejected", item.convertRange.c_str());
      report_->SetResult(item.id, protocol::kErrorPageRangeRejected);
      return;
    }
    {
      // The conversion takes over the document the range check opened.
      std::optional<PdfSdk::Pdf::LentDocument> lent;
      if (document) lent.emplace(*document, item.passWord);
      result = DoConvert(item.filePath, outFolder, item.passWord, range);
    }
    document.reset();
    if (!item.bConvertToPDF && result == PdfSdk::StatusCode::NeedsRepair) {
      result = RetryOnWorkingCopy(item, outFolder, range, &workFolder, &workFile);
    }
  } catch (const std::exception& e) {
    WriteLog("CCovertor::Convert %s", e.what());
    result = 2;
  } catch (...) {
    result = 2;
  }
  if (!workFile.empty()) ::unlink(workFile.c_str());
  if (!workFolder.empty()) ::rmdir(workFolder.c_str());
  report_->SetResult(item.id, result);
}

int CCovertor::RetryOnWorkingCopy(const ConversionItem& item, const std::string& outFolder,
                                  const std::optional<PdfSdk::PageRange>& range,
                                  std::string* workFolder, std::string* workFile) {
  if (!ToolKit::Get() || !PrepareCopy(item.filePath, item.passWord, workFolder, workFile)) {
    return PdfSdk::StatusCode::NeedsRepair;
  }
  ToolKit::Release();
  // A fresh converter for the copy: an SDK converter keeps every source ever
  // added to it, and would convert the damaged original again.
  const auto retry = CreateConvertor(options_, report_);
  if (!retry) return PdfSdk::StatusCode::NeedsRepair;
  retry->currentId_ = currentId_;
  WriteLog("CCovertor::Convert retrying on a working copy %s", workFile->c_str());
  return retry->DoConvert(*workFile, outFolder, item.passWord, range);
}

bool PrepareCopy(const std::string& source, const std::string& password, std::string* workFolder,
                 std::string* workFile) {
  marrowkit::IToolKit* kit = ToolKit::Get();
  const auto separator = source.find_last_of("\\/");
  // Without a folder the copy would be written over the source itself.
  if (!kit || separator == std::string::npos) return false;
  // A new folder of our own (never an existing one, which the clean-up would
  // remove): the source's folder, the time in seconds and a unique suffix.
  std::string folder =
      source.substr(0, separator + 1) + std::to_string(std::time(nullptr)) + "-XXXXXX";
  if (!::mkdtemp(folder.data())) return false;
  JobJournal::Instance().NoteWorkingFolder(folder);
  const std::string target = folder + "/" + source.substr(separator + 1);
  if (kit->PrepareCopy(source, target, password) != 0) {
    ::unlink(target.c_str());
    ::rmdir(folder.c_str());
    return false;
  }
  *workFolder = folder;
  *workFile = target;
  return true;
}
