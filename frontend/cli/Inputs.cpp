/*
 * Turns command-line arguments into a list of absolute paths without duplicates, each with the
 * reason it cannot be converted or an empty reason. Each argument is made absolute and classified
 * by its file status. A folder is replaced by the regular files listed below it that fit the mode.
 * A missing, irregular or unfitting file is kept, with a reason. The seen-set in ExpandInputs
 * keeps the first entry of a path, so a later duplicate is dropped even when its reason differs.
 */
#include "Inputs.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "tasks/Task.h"
#include "utility/Helpers.h"

namespace texavo::cli {
namespace {

namespace fs = std::filesystem;

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  // When the path cannot be made absolute, the argument is kept as given; otherwise "./a/../b.pdf"
  // becomes the working folder plus "/b.pdf".
  return ec ? path : absolute.lexically_normal().string();
}

bool FitsMode(int mode, const std::string& path) {
  return SourceFitsMode(mode, FileNameOfPath(path));
}

}  // namespace

std::vector<Input> ExpandInputs(int mode, const std::vector<std::string>& arguments) {
  std::vector<Input> inputs;
  std::set<std::string> seen;
  const auto add = [&](const std::string& path, std::string reason) {
    // insert reports false for a path already seen, so the first reason recorded for a path is the
    // one that stays.
    if (seen.insert(path).second) inputs.push_back({path, std::move(reason)});
  };
  for (const std::string& argument : arguments) {
    const std::string path = Absolute(argument);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
      std::vector<std::string> files;
      ListFilesRecursive(path, &files);
      for (const std::string& file : files) {
        // Files below a folder that do not fit the mode, or are not regular files, are skipped
        // silently instead of being listed with a reason.
        if (FitsMode(mode, file) && fs::is_regular_file(file, ec)) add(file, "");
      }
    } else if (!fs::exists(status)) {
      add(path, "file not found");
    } else if (!fs::is_regular_file(status)) {
      add(path, "not a regular file");
    } else if (!FitsMode(mode, path)) {
      // The reason's wording follows the mode table: image modes get the image message, and any
      // other mode, or an unknown one, gets the PDF message.
      const ModeRow* row = FindMode(mode);
      add(path, row && row->inputs == SourceKind::kImage ? "not an image this mode takes"
                                                         : "not a PDF file (this mode takes .pdf)");
    } else {
      add(path, "");
    }
  }
  return inputs;
}

}  // namespace texavo::cli
