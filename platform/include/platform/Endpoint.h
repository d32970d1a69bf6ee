#pragma once
// A findable endpoint: the counterpart of a top-level window found by its class
// (and title). It exists only while its owner serves it; only processes of the
// same user can reach it.
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct EndpointHandlers {
  std::function<void(const std::string& bytes)> onCopyData;  // WM_COPYDATA
  std::function<void()> onClose;                             // WM_CLOSE
  std::function<void()> onActivate;                          // bring to front
};

class Endpoint {
 public:
  // Starts serving className on a background thread. Null when another live
  // owner already serves it or the socket cannot be made.
  static std::unique_ptr<Endpoint> Serve(const std::string& className, const std::string& title,
                                         EndpointHandlers handlers);

  // Finds a served endpoint. An empty title matches any title. *pid receives the
  // owner's process id when given.
  static bool Find(const std::string& className, const std::string& title = {}, int* pid = nullptr);

  // Delivery is synchronous: each returns once the owner's handler has run.
  static bool SendCopyData(const std::string& className, const std::string& bytes);
  static bool SendClose(const std::string& className);
  static bool SendActivate(const std::string& className);

  ~Endpoint();  // stops serving and removes the socket
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  struct Impl;

 private:
  explicit Endpoint(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
