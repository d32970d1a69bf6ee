#include "tasks/OutputNaming.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/KnownFolders.h"
#include "tasks/WorkingCopies.h"
#include "utility/Helpers.h"

namespace texavo {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxNumber = 1000;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Copies without ever replacing a file: a name that appeared since the check
// belongs to someone else.
bool CopyNew(const std::string& from, const std::string& to, std::error_code* ec) {
  return fs::copy_file(from, to, fs::copy_options::none, *ec) && !*ec;
}

// The working copy named `copy`: beside the source, or, when the source's
// folder takes no new file (read-only, no permission), under the same name in
// a private folder of its own. "" when neither can be made.
std::string MakeWorkingCopy(const std::string& source, const std::string& copy,
                            std::string* privateFolder) {
  std::error_code ec;
  if (CopyNew(source, copy, &ec)) return copy;
  if (ec == std::errc::file_exists) return {};
  if (privateFolder->empty()) {
    std::string pattern = platform::TempFolder() + "/" + WorkingCopies::kPrivateFolderPrefix +
                          std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    *privateFolder = pattern;
  }
  const std::string inPrivate = *privateFolder + "/" + copy.substr(FolderOfPath(copy).size());
  return CopyNew(source, inPrivate, &ec) ? inPrivate : std::string();
}

}  // namespace

std::string TitleOfFileName(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::string FolderOfPath(const std::string& path) {
  const size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

OutputName MakeOutputName(const FileItem& item, const std::set<std::string>& planned) {
  OutputName out;
  out.title = TitleOfFileName(item.fileName);
  out.folder = item.outPath.empty() ? FolderOfPath(item.filePath) : item.outPath;
  if (!out.folder.empty() && !IsSeparator(out.folder.back())) out.folder += '/';

  // An image folder is used again when it exists (its pages are replaced);
  // only a folder planned for an earlier file of the same run is avoided.
  const bool imageFolder = item.docType == kModeImages || item.docType == kModeExtractImages;
  std::string extension;
  if (imageFolder) {
    std::string name = out.title;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    out.outputPath = out.folder + name;
  } else {
    if (!out.folder.empty()) CreateDirectoryTree(out.folder);
    extension = FormatExtension(item.formatId);
    out.outputPath = out.folder + out.title + extension;
  }
  auto taken = [&](const std::string& path) {
    return planned.count(path) > 0 || (!imageFolder && Exists(path));
  };
  if (!taken(out.outputPath)) return out;

  // The server names its output after the source's base name, so a numbered
  // copy of the source gives a numbered output. The source's extension is
  // looked for in its file name only, never in a folder name.
  const size_t nameStart = FolderOfPath(item.filePath).size();
  const size_t dot = item.filePath.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot >= nameStart;
  const std::string stem = hasExtension ? item.filePath.substr(0, dot) : item.filePath;
  const std::string sourceExtension = hasExtension ? item.filePath.substr(dot) : std::string();
  std::string privateFolder;
  for (int n = 1; n <= kMaxNumber; ++n) {
    char numbered[32];
    std::snprintf(numbered, sizeof numbered, "(%d)", n);
    const std::string candidate = out.folder + out.title + numbered + extension;
    if (taken(candidate)) continue;
    const std::string copyName = stem + numbered + sourceExtension;
    if (Exists(copyName)) continue;
    const std::string copy = MakeWorkingCopy(item.filePath, copyName, &privateFolder);
    if (copy.empty()) continue;
    WorkingCopies::Add(copy);
    out.outputPath = candidate;
    out.copyPath = copy;
    return out;
  }
  if (!privateFolder.empty()) ::rmdir(privateFolder.c_str());
  out.ok = false;
  return out;
}

}  // namespace texavo
