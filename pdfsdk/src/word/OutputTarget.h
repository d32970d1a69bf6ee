#pragma once
// The output file of a conversion: named after the source in the job's
// folder (a free name unless overwriting), or exactly the job's target file.
#include <string>

namespace PdfSdk::detail {

// ext includes its dot. Returns the path, or "" with *status set (logged).
std::string ResolveTarget(const std::string& caller, const std::string& source,
                          const std::string& folder, const std::string& targetFile, bool overwrite,
                          const std::string& ext, int* status);

}  // namespace PdfSdk::detail
