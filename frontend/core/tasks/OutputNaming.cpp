#include "tasks/OutputNaming.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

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
bool CopyNew(const std::string& from, const std::string& to) {
  std::error_code ec;
  return fs::copy_file(from, to, fs::copy_options::none, ec) && !ec;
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

OutputName MakeOutputName(const FileItem& item) {
  OutputName out;
  out.title = TitleOfFileName(item.fileName);
  out.folder = item.outPath.empty() ? FolderOfPath(item.filePath) : item.outPath;
  if (!out.folder.empty() && !IsSeparator(out.folder.back())) out.folder += '/';

  if (item.docType == kModeImages || item.docType == kModeExtractImages) {
    std::string name = out.title;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    out.outputPath = out.folder + name;
    return out;
  }
  if (!out.folder.empty()) CreateDirectoryTree(out.folder);

  const std::string extension = FormatExtension(item.formatId);
  out.outputPath = out.folder + out.title + extension;
  if (!Exists(out.outputPath)) return out;

  // The server names its output after the source's base name, so a numbered
  // copy of the source beside it gives a numbered output. The source's
  // extension is looked for in its file name only, never in a folder name.
  const size_t nameStart = FolderOfPath(item.filePath).size();
  const size_t dot = item.filePath.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot >= nameStart;
  const std::string stem = hasExtension ? item.filePath.substr(0, dot) : item.filePath;
  const std::string sourceExtension = hasExtension ? item.filePath.substr(dot) : std::string();
  for (int n = 1; n <= kMaxNumber; ++n) {
    char numbered[32];
    std::snprintf(numbered, sizeof numbered, "(%d)", n);
    const std::string candidate = out.folder + out.title + numbered + extension;
    if (Exists(candidate)) continue;
    const std::string copy = stem + numbered + sourceExtension;
    if (Exists(copy) || !CopyNew(item.filePath, copy)) continue;
    out.outputPath = candidate;
    out.copyPath = copy;
    return out;
  }
  out.ok = false;
  return out;
}

}  // namespace texavo
