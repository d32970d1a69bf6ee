#pragma once
// INI files with private-profile semantics: sections and keys compare without
// case, values are trimmed, a missing file, section or key gives the default.
#include <string>

namespace platform {

class IniFile {
 public:
  static std::string Read(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& defaultValue = {});
  // Creates the file and the section when needed; keeps every other line.
  static bool Write(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);
};

}  // namespace platform
