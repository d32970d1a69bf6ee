/*
 * Reads one string value through platform::Registry and maps success to kRegOk and failure to
 * kRegNotFound, clearing the output on failure.
 */
#include "utility/Register.h"

namespace QC_REGISTER {

int RegGetStringW(platform::RegistryRoot root, const std::string& subKey,
                  const std::string& valueName, std::string* value) {
  std::string text;
  if (!platform::Registry::ReadString(root, subKey, valueName, &text)) {
    if (value != nullptr) value->clear();
    return kRegNotFound;
  }
  if (value != nullptr) *value = std::move(text);
  return kRegOk;
}

}  // namespace QC_REGISTER
