#pragma once
#include "Options.h"

namespace texavo::cli {

// Does the whole run: start-up as the window program does it, page counts,
// conversions, result lines. Returns the exit status.
int Run(const Options& options);

}  // namespace texavo::cli
