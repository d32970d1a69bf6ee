#pragma once
// The output file of a conversion: named after the source in the job's
// folder (a free name unless overwriting), or exactly the job's target file.
#include <functional>
#include <memory>
#include <string>

#include "ConversionSupport.h"
#include "pdfsdk/Converter.h"
#include "pdfsdk/OutputFile.h"

namespace PdfSdk::detail {

// ext includes its dot. Returns the path, or "" with *status set (logged).
std::string ResolveTarget(const std::string& caller, const std::string& source,
                          const std::string& folder, const std::string& targetFile, bool overwrite,
                          const std::string& ext, int* status);

// ResolveTarget, then the output file opened at *target; null with *status set
// (logged) when either failed.
std::unique_ptr<OutputFile> OpenTarget(const std::string& caller, const std::string& source,
                                       const std::string& folder, const std::string& targetFile,
                                       bool overwrite, const std::string& ext, std::string* target,
                                       int* status);

// For writers that fill a file by name: closes out's stream (unused), lets
// write fill its temporary file, and puts the file in place at target.
// Returns 0 or a status code (logged).
int WriteTarget(const std::string& caller, OutputFile& out, const std::string& target,
                const std::function<int(const std::string& path)>& write);

// The start every converter of one output file shares: the source opened
// inside the loading phase, then its output file. status is non-zero (logged)
// when either failed.
struct SourceAndTarget {
  OpenedSource source;
  std::unique_ptr<OutputFile> out;
  std::string target;
  int status = 0;
};

// Job is the converter base's job; report(phase, progress) its progress event.
template <typename Job, typename Report>
SourceAndTarget OpenSourceAndTarget(const char* caller, const Job& job, const std::string& ext,
                                    Report report) {
  SourceAndTarget opened;
  report(kPhaseLoading, 0);
  opened.source = OpenSource(caller, job.source, job.password, job.range);
  opened.status = opened.source.status;
  if (opened.status != 0) return opened;
  report(kPhaseLoading, 100);
  opened.out = OpenTarget(caller, job.source, job.folder, job.targetFile, job.overwrite, ext,
                          &opened.target, &opened.status);
  return opened;
}

}  // namespace PdfSdk::detail
