/*
 * Holds the settings a caller gives a converter, turns them into one Job per source, and runs each
 * Job through the concrete converter's ConvertOne with every exception caught and logged. Convert
 * runs all added sources and records one result each. ConvertTo sends only the first source to a
 * named file. Both first reset cancellation and clear the results, so results_ holds only the
 * latest call. Progress and warning reports go to the OnProgress and OnWarning events, together
 * with the caller's custom data.
 */
#include "pdfsdk/Converter.h"

#include <exception>

#include "pdfsdk/Log.h"
#include "pdfsdk/Path.h"
#include "pdfsdk/Status.h"

namespace PdfSdk {

ConverterBase::~ConverterBase() = default;

void ConverterBase::AddSourceFile(const std::string& path) { sources_.push_back(path); }
void ConverterBase::SetPassword(const std::string& password) { password_ = password; }
void ConverterBase::SetPageRange(const PageRange& range) { range_ = range; }
void ConverterBase::SetOutputDirectory(const std::string& folder) { outputDirectory_ = folder; }
void ConverterBase::SetOverwriteMode(int mode) { overwriteMode_ = mode; }

namespace {

// A bare file name has no folder part, so its output goes to the current folder: "a.pdf" gives
// ".", while "/x/a.pdf" gives "/x".
std::string FolderOf(const std::string& file) {
  std::string folder = Path::GetDirectoryName(file);
  return folder.empty() ? "." : folder;
}

}  // namespace

// The operation's edge: whatever a conversion throws becomes status 2.
ConversionResult ConverterBase::RunJob(const Job& job) {
  // Reset for each job, so pages recognized for one source do not shift the progress counts of the
  // next source.
  pagesRecognized_ = 0;
  try {
    return ConvertOne(job);
  } catch (const std::exception& e) {
    WriteLog("ConverterBase::Convert: " + job.source + ": " + e.what());
  } catch (...) {
    WriteLog("ConverterBase::Convert: " + job.source + ": unknown failure");
  }
  return ConversionResult(StatusCode::Failed, {});
}

void ConverterBase::Convert() {
  cancelled_.store(false);
  results_.clear();
  for (const std::string& source : sources_) {
    Job job;
    job.source = source;
    job.password = password_;
    job.range = range_;
    job.folder = outputDirectory_.empty() ? FolderOf(source) : outputDirectory_;
    job.folderGiven = !outputDirectory_.empty();
    // Only mode 1 means overwrite; every other value is treated as not overwriting.
    job.overwrite = overwriteMode_ == 1;
    results_.push_back(RunJob(job));
  }
}

int ConverterBase::ConvertTo(const std::string& file, bool overwrite) {
  cancelled_.store(false);
  results_.clear();
  // With no source there is nothing to run, but a failed result is still recorded, so results_
  // agrees with the returned status.
  if (sources_.empty()) {
    WriteLog("ConverterBase::ConvertTo: no source file was added");
    results_.emplace_back(StatusCode::Failed, std::vector<std::string>{});
    return StatusCode::Failed;
  }
  Job job;
  job.source = sources_.front();
  job.password = password_;
  job.range = range_;
  job.folder = FolderOf(file);
  job.folderGiven = true;
  job.targetFile = file;
  job.overwrite = overwrite;
  results_.push_back(RunJob(job));
  return results_.back().Status();
}

void ConverterBase::ReportProgress(const char* phase, int progress, int maxProgress) {
  ProgressEventArgs args;
  args.StatusDescription = phase;
  args.Progress = progress;
  args.MaxProgress = maxProgress;
  // Pages already counted by text recognition shift the page phase: with 3 pages recognized, page
  // 2 of 5 is reported as 5 of 8.
  if (pagesRecognized_ > 0 && args.StatusDescription == kPhasePage) {
    args.Progress += pagesRecognized_;
    args.MaxProgress += pagesRecognized_;
  }
  args.CustomData = customData_;
  OnProgress(args);
}

void ConverterBase::ReportWarning(const std::string& message) {
  WriteLog("Warning: " + message);
  WarningEventArgs args;
  args.Message = message;
  args.CustomData = customData_;
  OnWarning(args);
}

}  // namespace PdfSdk
