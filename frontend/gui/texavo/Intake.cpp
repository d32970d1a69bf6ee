/*
 * Decides from a parsed command line, the window's mode and whether a run goes on, whether its
 * files are ignored, inserted into a mode or held; ExistingFiles keeps only the paths QC_FileExist
 * accepts before either use.
 */
#include "Intake.h"

#include <algorithm>

#include "tasks/Formats.h"
#include "utility/CheckPath.h"

namespace texavo {
namespace {

std::vector<std::string> ExistingFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  std::copy_if(paths.begin(), paths.end(), std::back_inserter(files),
               [](const std::string& path) { return QC_CHECKPATH::QC_FileExist(path); });
  return files;
}

}  // namespace

IntakeDecision DecideIntake(const CommandLineFiles& files, int docType, bool busy) {
  IntakeDecision decision;
  // A busy window, a line without a kind or one without files gives the default decision, kIgnore
  // with no files.
  if (busy || files.kind == CommandLineFiles::kNone || files.files.empty()) return decision;
  if (files.kind == CommandLineFiles::kTyped) {
    // A typed line for a mode other than the current one is ignored; with no mode or the same mode
    // current it is inserted even when none of its files exist, which still selects the mode.
    if (docType != kModeNone && docType != files.type) return decision;
    decision.action = IntakeDecision::kInsert;
    decision.mode = files.type;
    decision.files = ExistingFiles(files.files);
    return decision;
  }
  decision.files = ExistingFiles(files.files);
  // Plain paths of which none exists are ignored, not held.
  if (decision.files.empty()) return decision;
  const bool allImages =
      std::all_of(decision.files.begin(), decision.files.end(),
                  [](const std::string& path) { return SourceFitsMode(kModeImagesToPdf, path); });
  // A current mode takes the files whatever they are; with no mode, two files that both fit
  // images-to-PDF go there, while an image and a non-image are held.
  if (docType != kModeNone) {
    decision.action = IntakeDecision::kInsert;
    decision.mode = docType;
  } else if (allImages) {
    decision.action = IntakeDecision::kInsert;
    decision.mode = kModeImagesToPdf;
  } else {
    decision.action = IntakeDecision::kHold;
  }
  return decision;
}

}  // namespace texavo
