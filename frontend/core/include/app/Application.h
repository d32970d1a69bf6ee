#pragma once
// A front end's start-up and shutdown, shared by the window program and
// texavo-convert: the configuration, the front end's mutex, the server
// package check and unpacking, supervision of the server and the wait for its
// service. Each front end makes one Application and only parses its input and
// shows results itself.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "config/MainWindowLink.h"

namespace platform {
class NamedMutex;
}

namespace texavo {

class AppConfig;
class CMonitorPsThread;

// What the layers below a front end see of the running application.
class IApplication {
 public:
  virtual ~IApplication() = default;
  virtual AppConfig& Config() = 0;
  // Tells the user something where no window may be at hand (start-up).
  virtual void ShowMessage(const std::string& text) = 0;
  // The window that receives the task engine's notifications; null for none.
  virtual void AttachWindow(MainWindowLink* window) = 0;
  // Stops watching the server (before the program ends for an installer).
  virtual void StopSupervision() {}
};

class Application : public IApplication {
 public:
  enum class Instance { kFirst, kOtherRuns, kFailed };
  using MessageSink = std::function<void(const std::string& text)>;

  // sink shows the start-up's messages; the package code's messages go there
  // too while this object lives.
  explicit Application(MessageSink sink);
  ~Application() override;  // Shutdown()
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Ignores SIGPIPE, loads the configuration and takes the front end's mutex.
  // kOtherRuns when another front end already holds it (the window program
  // hands its command line over then; texavo-convert goes on beside it);
  // kFailed when the mutex cannot be made.
  Instance Initialize();
  // Checks the server package and unpacks it in the background when needed;
  // ends the process when the package is missing.
  void CheckServerPackage();
  // Waits (at most unpackLimit) until the package is unpacked, points the
  // service client at the package's port, starts supervising the server and
  // waits for its service. False when unpacking did not finish in time.
  bool WaitForService(std::chrono::milliseconds unpackLimit);
  // Starts supervising the server without waiting for it (the window
  // program): the server comes up as soon as its package is complete and is
  // started again whenever it is gone.
  void StartSupervision();
  // Returns once no task is in the engine any more (a task leaves it just
  // after its final notification).
  void WaitForTasks();
  // Waits for the tasks, detaches the window and stops the supervision. The server is left running:
  // it ends itself once no front end holds the mutex.
  void Shutdown();

  AppConfig& Config() override;
  void ShowMessage(const std::string& text) override;
  void AttachWindow(MainWindowLink* window) override;
  void StopSupervision() override;

 private:
  MessageSink sink_;
  std::unique_ptr<platform::NamedMutex> frontEndMutex_;
  std::unique_ptr<CMonitorPsThread> monitor_;
};

}  // namespace texavo
