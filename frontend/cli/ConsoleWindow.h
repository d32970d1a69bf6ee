#pragma once
// The command line's main window: receives the engine's notifications on the
// worker threads (a send is a direct call, one at a time), shows progress,
// asks for passwords and keeps each file's outcome.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Console.h"
#include "Options.h"
#include "config/MainWindowLink.h"
#include "tasks/Task.h"

namespace texavo::cli {

struct Job {
  std::string path;                 // the task's identity (img2pdf: the first image)
  std::string name;                 // file name shown
  std::string reason;               // why it failed; set before or after its tasks
  std::vector<std::string> images;  // img2pdf: every image
  int pageCount = -1;
  std::string password;  // the one that opened it
  int passwordAsks = 0;
  bool passwordFromOption = false;  // --password was sent for this task
  bool serviceTimedOut = false;
  std::chrono::steady_clock::time_point waitingSince{};
  int state = -1;
  int errorCode = 0;
  int progress = 0;
  std::string outputPath;
  bool done = false;
};

class ConsoleWindow : public MainWindowLink {
 public:
  ConsoleWindow(const Options& options, Console& console, std::vector<Job>& jobs);

  intptr_t Send(unsigned message, uintptr_t wParam, intptr_t lParam) override;
  void Post(unsigned, uintptr_t, intptr_t) override {}

  // Marks the jobs of the next phase as not done, then waits until each of
  // them is done.
  void Expect(const std::vector<size_t>& indexes);
  void WaitDone(const std::vector<size_t>& indexes);
  // Ends a job that never reached the engine.
  void Fail(size_t index, const std::string& reason);
  // The result line of a job ("OK   ..." / "FAIL ...").
  std::string ResultLine(const Job& job) const;

  // How long a page count waits for the service before it gives up.
  std::chrono::seconds serviceWait{60};

 private:
  Job* Find(const std::string& path);
  void OnNeedPassword(Job& job, Task* task);
  void OnServiceStarting(Job& job, Task* task);
  void OnFinal(Job& job, Task* task);
  std::string Reason(const Job& job, const Task& task) const;

  const Options& options_;
  Console& console_;
  std::vector<Job>& jobs_;
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace texavo::cli
