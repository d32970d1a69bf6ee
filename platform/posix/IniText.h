#pragma once
// The private-profile lookup shared by IniFile and Registry.
#include <optional>
#include <string>

namespace platform {

// The trimmed (and unquoted) value of key in section, or nothing when the file,
// the section or the key is missing.
std::optional<std::string> IniLookup(const std::string& path, const std::string& section,
                                     const std::string& key);

}  // namespace platform
