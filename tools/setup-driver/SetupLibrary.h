#pragma once
// libTexavoSetup.so loaded by name, as an installer loads it, with its
// functions looked up by their exported names.
#include <string>

namespace setupdriver {

struct SetupLibrary {
  bool (*SetupInit)(int, int) = nullptr;
  int (*SetupWaitUserAction)() = nullptr;
  void (*SetSetupInstallPath)(const char16_t*) = nullptr;
  int (*GetInstallPath)(char16_t*, int) = nullptr;
  void (*UpdateProgress)(int, int) = nullptr;
  void (*SetIsInstalled)(bool) = nullptr;
  bool (*GetCreateIcon)() = nullptr;
  bool (*CheckAppStart)(const char16_t*) = nullptr;
  int (*SetupWaitCompleted)() = nullptr;
  void (*SetInstallDate)(const char16_t*) = nullptr;
  void (*UninstallComplete)() = nullptr;
  void (*SetupUninit)() = nullptr;
  void (*SetupShutdown)() = nullptr;

  // Loads path; false with *error set when it or one of its functions is missing.
  bool Load(const std::string& path, std::string* error);
};

}  // namespace setupdriver
