#pragma once
// Steps every concrete converter shares: opening the source with the
// failures mapped to statuses, choosing pages, naming and creating outputs.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Context.h"
#include "pdfsdk/OutputFile.h"
#include "pdfsdk/PageRange.h"

namespace PdfSdk::detail {

struct OpenedSource {
  std::unique_ptr<FzDocument> document;
  std::vector<int> pages;  // 1-based, in the order of the range
  int status = 0;          // non-zero: the source cannot be converted (logged)
};

// Opens source and resolves range (all pages when none). A wrong password,
// an unreadable file, a range past the last page or an empty document give
// a status instead of a document.
OpenedSource OpenSource(const std::string& caller, const std::string& source,
                        const std::string& password, const std::optional<PageRange>& range);

// The source's file name without its extension: the stem of output names.
std::string SourceTitle(const std::string& source);

// Creates folder and its parents; 0 or a status code (logged).
int CreateFolders(const std::string& caller, const std::string& folder);

// Removes the output folder again, when it was made by this conversion and
// is still empty, unless Keep() was called: a failed conversion leaves
// nothing behind.
class FolderGuard {
 public:
  explicit FolderGuard(std::string folder);
  ~FolderGuard();
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;
  void Keep() { kept_ = true; }

 private:
  std::string folder_;
  bool existed_;
  bool kept_ = false;
};

// Outputs of one conversion, written under temporary names and renamed only
// when all of them are complete, so a failed or cancelled conversion leaves
// nothing behind.
class PendingOutputs {
 public:
  explicit PendingOutputs(std::size_t count) : files_(count), paths_(count) {}
  // Opens slot index for finalPath; null (with *status set) on failure.
  OutputFile* Open(std::size_t index, const std::string& finalPath, int* status);
  // Closes slot index's stream; 0 or the write error's status.
  int Finish(std::size_t index);
  // Renames every opened slot, in order; 0 or the first failure's status.
  int CommitAll(const std::string& caller);
  // The final paths of the opened slots, in order.
  std::vector<std::string> Paths() const;

 private:
  std::vector<std::unique_ptr<OutputFile>> files_;
  std::vector<std::string> paths_;
};

}  // namespace PdfSdk::detail
