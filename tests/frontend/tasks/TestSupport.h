#pragma once
// The main window as the task tests see it, and a private environment.
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/MainWindowLink.h"
#include "tasks/AsyncTask.h"

namespace texavo::test {

// What the window saw of one task when a notification arrived.
struct Seen {
  unsigned message;
  int state;
  int progress;
};

struct Outcome {
  int state = -1;
  int errorCode = 0;
  int pageTotal = -1;
  int progress = 0;
  std::string outputPath;
  std::string missingName;
};

// Records every notification; answers TaskNeedPassword with the next of
// passwords (an empty answer declines); onSend runs inside each send.
class RecordingWindow : public MainWindowLink {
 public:
  intptr_t Send(unsigned message, uintptr_t wParam, intptr_t lParam) override;
  void Post(unsigned, uintptr_t, intptr_t) override {}

  // Waits until the task for path has sent its final state.
  Outcome WaitFinal(const std::string& path);
  std::vector<Seen> SeenFor(const std::string& path);

  std::vector<std::string> passwords;
  std::function<void(unsigned message, Task* task)> onSend;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::vector<Seen>> seen_;
  std::map<std::string, Outcome> final_;
};

// Stands in for the server's process: the window is always there.
class FakeServerProcess : public ServerProcess {
 public:
  bool Find(int* pid) override {
    *pid = 4242;
    return present;
  }
  void Terminate(int) override { ++terminated; }
  long WorkingSetKB(int) override { return workingSetKB; }

  std::atomic<bool> present{true};
  std::atomic<int> terminated{0};
  std::atomic<long> workingSetKB{1000};
};

// Gives the test process its own HOME, XDG folders and TMPDIR; returns the root.
std::string MakePrivateEnvironment();
// A fresh folder below the private environment.
std::string NewFolder(const std::string& name);
void WriteFile(const std::string& path, const std::string& bytes = "%PDF-1.4\n");
bool Exists(const std::string& path);

}  // namespace texavo::test
