#pragma once
#include <string>

namespace platform {

// The "a.b.c.d" version stamped into a file by texavo_stamp_version(), read
// without running it; "" for a missing file or a file without the record.
std::string GetFileVersion(const std::string& path);

}  // namespace platform
