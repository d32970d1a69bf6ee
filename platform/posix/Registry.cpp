/*
 * Reads registry values from INI files: LocalMachine uses a system-wide file, other roots the
 * user's config folder; the subkey is the section and the value name the key.
 */
#include "platform/Registry.h"

#include "platform/KnownFolders.h"
#include "posix/IniText.h"

namespace platform {

std::string Registry::FileOf(RegistryRoot root) {
  if (root == RegistryRoot::LocalMachine) return "/etc/xdg/Lumra Software/registry.ini";
  return ConfigFolder() + "/Lumra Software/registry.ini";
}

bool Registry::ReadString(RegistryRoot root, const std::string& subKey,
                          const std::string& valueName, std::string* value) {
  std::optional<std::string> found = IniLookup(FileOf(root), subKey, valueName);
  if (!found) return false;
  // A null value only tests for existence.
  if (value) *value = *found;
  return true;
}

}  // namespace platform
