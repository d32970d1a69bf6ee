/*
 * Loads the tool library once by full path and hands out a single shared tool object, with one
 * mutex guarding all the state. Get creates the object through the library's create function.
 * Release destroys it through the destroy function and unloads the library, so a pointer taken
 * earlier is no longer usable and the next Get loads the library afresh.
 */
#include "converters/ToolKit.h"

#include <dlfcn.h>

#include <mutex>

#include "WriteLog.h"
#include "platform/KnownFolders.h"

namespace {

std::mutex g_mutex;
void* g_library = nullptr;
marrowkit::IToolKit* g_kit = nullptr;
using DestroyFn = void (*)(marrowkit::IToolKit*);
DestroyFn g_destroy = nullptr;

void Unload() {
  if (g_kit && g_destroy) g_destroy(g_kit);
  g_kit = nullptr;
  g_destroy = nullptr;
  if (g_library) dlclose(g_library);
  g_library = nullptr;
}

}  // namespace

namespace ToolKit {

marrowkit::IToolKit* Get() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_kit) return g_kit;
  // By full path: the library search path of the environment plays no part.
  const std::string path = platform::ExecutableFolder() + "/plugins/sd/libMarrowKit.so";
  g_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!g_library) {
    WriteLog("ToolKit::Get %s", dlerror());
    return nullptr;
  }
  using CreateFn = marrowkit::IToolKit* (*)();
  const auto create = reinterpret_cast<CreateFn>(dlsym(g_library, "CreateToolKit"));
  g_destroy = reinterpret_cast<DestroyFn>(dlsym(g_library, "DestoryToolKit"));
  if (create && g_destroy) g_kit = create();
  // If either function is missing, or creation gives null, the library is unloaded so that the
  // next Get starts over.
  if (!g_kit) {
    WriteLog("ToolKit::Get %s has no usable tool object", path.c_str());
    Unload();
  }
  return g_kit;
}

void Release() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Unload();
}

}  // namespace ToolKit
