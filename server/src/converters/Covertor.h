#pragma once
// The base of every converter: page-range check, the class's own conversion,
// one retry on a repaired working copy when the SDK reports status 10, the
// result code, and the removal of temporary files.
#include <memory>
#include <optional>
#include <string>

#include "ConversionRecords.h"
#include "converters/ConversionReport.h"
#include "pdfsdk/PageRange.h"
#include "pdfsdk/PdfDocument.h"

class CCovertor {
 public:
  // report may be null for converters that only probe documents.
  CCovertor(const ConversionOptions& options, IConversionReport* report)
      : options_(options), report_(report) {}
  virtual ~CCovertor() = default;
  CCovertor(const CCovertor&) = delete;
  CCovertor& operator=(const CCovertor&) = delete;

  // The class's own conversion of one source into outFolder; an SDK status.
  virtual int DoConvert(const std::string& source, const std::string& outFolder,
                        const std::string& password,
                        const std::optional<PdfSdk::PageRange>& range) = 0;

  // Converts the item and reports its result.
  void Convert(const ConversionItem& item, const std::string& outFolder);
  // True when the item's range is usable; *range gets the parsed range (none
  // for an empty text: all pages). The document opened to count its pages is
  // left in *document, so the conversion need not open it again.
  bool CheckPageRange(const ConversionItem& item, std::optional<PdfSdk::PageRange>* range,
                      std::unique_ptr<PdfSdk::Pdf::PdfDocument>* document);

  // Document probes; they use no converter state and never throw.
  static void GetPageCount(const std::string& path, const std::string& password, int* count,
                           int* errorCode, std::string* errorMsg);
  static void CheckPassword(const std::string& path, const std::string& password, int* errorCode,
                            std::string* errorMsg);

  // The job's progress from one SDK progress event (rule in the .cpp). True
  // when a command asks the running conversion to cancel.
  bool OnProgress(const std::string& description, int progress, int maxProgress);
  static int ProgressFor(const std::string& description, int progress, int maxProgress,
                         int current);

 protected:
  const ConversionOptions options_;
  IConversionReport* report_;
  std::string currentId_;

 private:
  int RetryOnWorkingCopy(const ConversionItem& item, const std::string& outFolder,
                         const std::optional<PdfSdk::PageRange>& range, std::string* workFolder,
                         std::string* workFile);
};

// Writes a repaired copy of source into a new folder beside it. On success
// *workFolder and *workFile name what was made; on failure nothing is left.
bool PrepareCopy(const std::string& source, const std::string& password, std::string* workFolder,
                 std::string* workFile);
