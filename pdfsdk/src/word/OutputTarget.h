#pragma once
// The output file of a conversion: named after the source in the job's
// folder (a free name unless overwriting), or exactly the job's target file.
#include <functional>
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

// For writers that fill a file by name: closes out's stream (unused), lets
// write fill its temporary file, and puts the file in place at target.
// Returns 0 or a status code (logged).
int WriteTarget(const std::string& caller, OutputFile& out, const std::string& target,
                const std::function<int(const std::string& path)>& write);

}  // namespace PdfSdk::detail
