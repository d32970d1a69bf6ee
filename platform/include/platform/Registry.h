#pragma once
// Read-only registry: one INI file per root, section = key path, entry = value.
//   LocalMachine -> /etc/xdg/Lumra Software/registry.ini
//   CurrentUser  -> $XDG_CONFIG_HOME/Lumra Software/registry.ini
#include <string>

namespace platform {

enum class RegistryRoot { LocalMachine, CurrentUser };

class Registry {
 public:
  // True when the value exists; its text goes to *value.
  static bool ReadString(RegistryRoot root, const std::string& subKey, const std::string& valueName,
                         std::string* value);
  static std::string FileOf(RegistryRoot root);
};

}  // namespace platform
