/*
 * Load opens the setup library and fills each function-pointer field of SetupLibrary by looking up
 * its exported name. Lookups run in a fixed order and stop at the first missing symbol, so later
 * fields stay null when Load fails.
 */
#include "SetupLibrary.h"

#include <dlfcn.h>

namespace setupdriver {
namespace {

// The void pointer from dlsym is cast to the field's pointer type, so each field's signature must
// match the library's real function.
template <typename Function>
bool Resolve(void* handle, const char* name, Function* function, std::string* error) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    *error = std::string("the setup library lacks ") + name;
    return false;
  }
  *function = reinterpret_cast<Function>(symbol);
  return true;
}

}  // namespace

bool SetupLibrary::Load(const std::string& path, std::string* error) {
  // Never closed: its window thread and its application live until the process ends.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror gives the loader's own reason, and the path text is used when it gives none.
    const char* reason = dlerror();
    *error = reason != nullptr ? reason : "cannot load " + path;
    return false;
  }
  return Resolve(handle, "SetupInit", &SetupInit, error) &&
         Resolve(handle, "SetupWaitUserAction", &SetupWaitUserAction, error) &&
         Resolve(handle, "SetSetupInstallPath", &SetSetupInstallPath, error) &&
         Resolve(handle, "GetInstallPath", &GetInstallPath, error) &&
         Resolve(handle, "UpdateProgress", &UpdateProgress, error) &&
         Resolve(handle, "SetIsInstalled", &SetIsInstalled, error) &&
         Resolve(handle, "GetCreateIcon", &GetCreateIcon, error) &&
         Resolve(handle, "CheckAppStart", &CheckAppStart, error) &&
         Resolve(handle, "SetupWaitCompleted", &SetupWaitCompleted, error) &&
         Resolve(handle, "SetInstallDate", &SetInstallDate, error) &&
         Resolve(handle, "UninstallComplete", &UninstallComplete, error) &&
         Resolve(handle, "SetupUninit", &SetupUninit, error) &&
         Resolve(handle, "SetupShutdown", &SetupShutdown, error);
}

}  // namespace setupdriver
