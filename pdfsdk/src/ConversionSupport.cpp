/*
 * Holds the steps every converter shares: opening the source (a lent document first), checking its
 * page count and range and turning them into a page list, deriving the title, and creating output
 * folders. PendingOutputs keeps outputs by index under temporary names: Open each, Finish each,
 * then CommitAll renames them, so final names appear only at the end. FolderGuard removes an
 * output folder it did not find at construction unless it is kept.
 */
#include "ConversionSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "pdfsdk/Log.h"
#include "pdfsdk/Path.h"
#include "pdfsdk/Status.h"

namespace PdfSdk::detail {

OpenedSource OpenSource(const std::string& caller, const std::string& source,
                        const std::string& password, const std::optional<PageRange>& range) {
  OpenedSource opened;
  int count = 0;
  try {
    // A document the host lent on this thread is reused before the file is opened again.
    opened.document = TakeLentDocument(source, password);
    if (!opened.document) opened.document = std::make_unique<FzDocument>(source, password);
    count = opened.document->PageCount();
  } catch (const std::exception& e) {
    WriteLog(caller + ": " + e.what());
    opened.document.reset();
    opened.status = StatusCode::Failed;
    return opened;
  }
  if (count == 0) {
    // A page tree that vanished in the repair may come back when the file is
    // rewritten; an intact empty document cannot be converted at all.
    const bool repaired = opened.document->WasRepaired();
    WriteLog(caller + ": " + source + " has no pages" + (repaired ? " after repair" : ""));
    opened.status = repaired ? StatusCode::NeedsRepair : StatusCode::Failed;
    opened.document.reset();
    return opened;
  }
  // For example, "1-3,12" on a 10-page document has Last() 12, which is over 10, so it fails here
  // rather than having Pages quietly drop page 12.
  if (range && range->Last() > count) {
    WriteLog(caller + ": page range ends at page " + std::to_string(range->Last()) + " but " +
             source + " has " + std::to_string(count) + " pages");
    opened.status = StatusCode::Failed;
    opened.document.reset();
    return opened;
  }
  if (range) {
    opened.pages = range->Pages(count);
  } else {
    for (int p = 1; p <= count; ++p) opened.pages.push_back(p);
  }
  return opened;
}

std::string SourceTitle(const std::string& source) {
  const std::string name = Path::GetFileName(source);
  const auto dot = name.find_last_of('.');
  // A leading dot keeps the whole name: ".pdf" stays ".pdf", while "report.v2.pdf" gives
  // "report.v2".
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

int CreateFolders(const std::string& caller, const std::string& folder) {
  std::string path;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // The search starts one past the last separator, so each prefix is created in turn; "out/a/b"
    // makes "out", "out/a", then "out/a/b" once pos is npos.
    pos = folder.find_first_of("/\\", pos + 1);
    path = folder.substr(0, pos);
    if (path.empty() || ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) continue;
    const int error = errno;
    WriteLog(caller + ": cannot create the folder " + path + ": " + std::strerror(error));
    return StatusCode::FromErrno(error);
  }
  struct stat st {};
  // EEXIST is also reported for an ordinary file of that name, so the whole path is checked to be
  // a folder.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    WriteLog(caller + ": " + folder + " is not a folder");
    return StatusCode::Failed;
  }
  return StatusCode::Success;
}

FolderGuard::FolderGuard(std::string folder) : folder_(std::move(folder)) {
  struct stat st {};
  // Only whether the folder existed is recorded, so the destructor removes only a folder created
  // after this point.
  existed_ = ::stat(folder_.c_str(), &st) == 0;
}

FolderGuard::~FolderGuard() {
  if (!kept_ && !existed_) ::rmdir(folder_.c_str());  // fails, harmlessly, when not empty
}

OutputFile* PendingOutputs::Open(std::size_t index, const std::string& finalPath, int* status) {
  // index must address an existing slot of paths_ and files_; on failure the slot stays empty, and
  // Paths and CommitAll skip it.
  auto file = std::make_unique<OutputFile>(finalPath);
  *status = file->Status();
  if (*status != 0) {
    WriteLog("Cannot create an output file beside " + finalPath + " (status " +
             std::to_string(*status) + ")");
    return nullptr;
  }
  paths_[index] = finalPath;
  files_[index] = std::move(file);
  return files_[index].get();
}

int PendingOutputs::Finish(std::size_t index) {
  // Close keeps the temporary name; the rename happens in CommitAll.
  const int status = files_[index]->Close();
  if (status != 0)
    WriteLog("Cannot write " + paths_[index] + " (status " + std::to_string(status) + ")");
  return status;
}

int PendingOutputs::CommitAll(const std::string& caller) {
  // Commits in index order and stops at the first failure, returning its status; later slots are
  // left for their destructors, which remove their temporary files.
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (!files_[i]) continue;
    const int status = files_[i]->Commit();
    if (status != 0) {
      WriteLog(caller + ": cannot write " + paths_[i] + " (status " + std::to_string(status) + ")");
      return status;
    }
  }
  return StatusCode::Success;
}

std::vector<std::string> PendingOutputs::Paths() const {
  std::vector<std::string> paths;
  // Only slots that opened, in index order.
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i]) paths.push_back(paths_[i]);
  }
  return paths;
}

}  // namespace PdfSdk::detail
