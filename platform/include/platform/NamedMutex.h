#pragma once
// A named mutex with the Windows meaning: it exists while any process holds it,
// and several processes may hold it at once. Held until the object is destroyed
// or the process ends (also by SIGKILL).
#include <memory>
#include <string>

namespace platform {

class NamedMutex {
 public:
  // Creates the mutex or joins it. *alreadyExisted tells whether another live
  // process held it before this call. Returns null when it cannot be created.
  static std::unique_ptr<NamedMutex> Create(const std::string& name, bool* alreadyExisted);

  // True while some live process holds the mutex. Takes no lock, removes nothing.
  static bool Exists(const std::string& name);

  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

 private:
  NamedMutex(int fd, std::string path);
  int fd_;
  std::string path_;
};

}  // namespace platform
