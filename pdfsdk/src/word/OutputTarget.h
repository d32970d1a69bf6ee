#pragma once
// The output file of a conversion: named after the source in the job's
// folder (a free name unless overwriting), or exactly the job's target file.
#include <memory>
#include <string>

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

}  // namespace PdfSdk::detail
