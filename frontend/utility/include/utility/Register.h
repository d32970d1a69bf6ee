#pragma once
// Registry reads of the front end's utility library (the registry is read only).
#include <string>

#include "platform/Registry.h"

namespace QC_REGISTER {

constexpr int kRegOk = 0;
constexpr int kRegNotFound = 2;

// kRegOk when the value subKey\valueName exists under root; its text goes to
// *value. kRegNotFound otherwise, *value left empty.
int RegGetStringW(platform::RegistryRoot root, const std::string& subKey,
                  const std::string& valueName, std::string* value);

}  // namespace QC_REGISTER
