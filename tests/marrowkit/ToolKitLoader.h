/*
 * Owns the library handle and one toolkit object for a test's lifetime. bool is false when
 * loading, either lookup or creation fails; operator-> then gives null, so tests assert on it
 * first.
 */
#pragma once
// Loads libMarrowKit.so with dlopen and its two exports, as the server does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "marrowkit/MarrowKit.h"

namespace testsupport {

class ToolKitLoader {
 public:
  ToolKitLoader() {
    handle_ = dlopen(MARROWKIT_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) return;
    auto create = reinterpret_cast<marrowkit::IToolKit* (*)()>(dlsym(handle_, "CreateToolKit"));
    destroy_ = reinterpret_cast<void (*)(marrowkit::IToolKit*)>(dlsym(handle_, "DestoryToolKit"));
    if (create != nullptr && destroy_ != nullptr) kit_ = create();
  }
  ~ToolKitLoader() {
    // Destroyed before dlclose, since destroy_ lives in the library.
    if (kit_ != nullptr) destroy_(kit_);
    if (handle_ != nullptr) dlclose(handle_);
  }
  marrowkit::IToolKit* operator->() const { return kit_; }
  explicit operator bool() const { return kit_ != nullptr; }

 private:
  void* handle_ = nullptr;
  void (*destroy_)(marrowkit::IToolKit*) = nullptr;
  marrowkit::IToolKit* kit_ = nullptr;
};

}  // namespace testsupport
