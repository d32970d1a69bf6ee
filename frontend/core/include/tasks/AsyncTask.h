#pragma once
// The task engine: the list of started tasks, the two worker pools, the
// page-count and conversion procedures and the restart of the server they use.
// Every started task is reported to AppConfig::mainWindow with WM_TASK_PROGRESS
// and WM_TASK_DONE (lParam = the Task*), sent synchronously.
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "tasks/Task.h"
#include "tasks/ThreadPool.h"

namespace texavo {

// The cross-process lock (platform::ExclusiveLock) through which the front
// ends of a user take turns for the server's single job slot.
constexpr char kConversionTurnLock[] = "LumraOrrenPDF.turn";

// How the engine sees the server process. The default finds the server's
// window and works on its process; tests put in their own.
class ServerProcess {
 public:
  virtual ~ServerProcess() = default;
  // True when the server's window exists; *pid gets its process.
  virtual bool Find(int* pid) = 0;
  virtual void Terminate(int pid) = 0;
  // Working set in KB, -1 when it cannot be read.
  virtual long WorkingSetKB(int pid) = 0;
};

// Waits and intervals of the engine. The defaults are the product's; tests
// shorten them.
struct SolidTiming {
  int waitTries = 100;    // WaitSolid: look for the server window this often ...
  int waitSleepMs = 100;  // ... this far apart (about 10 s)
  int exitTries = 300;    // RestartSolid: wait for the window to go this often ...
  int exitSleepMs = 10;   // ... this far apart (about 3 s)
  int pollMs = 100;       // getConvertStatus interval
  // A job reported ended (jobStatus 2) but below the success threshold is
  // polled this many more times, in case the progress lags the status, and
  // then ends TaskFailed.
  int unfinishedPolls = 10;
  // A job whose status polls get no usable answer for this long ends
  // TaskFailed with kErrorServerSilent; 0 polls until the task is cancelled,
  // as the window does (its user can always cancel).
  int silentLimitMs = 0;
};

class CAsyncTask {
 public:
  static CAsyncTask& Instance();

  // A new task with the initial values; not started. The caller owns it until
  // Start accepts it; from then on the engine does and deletes it after its
  // final WM_TASK_DONE.
  Task* CreateTask(int kind, const FileItem& item);
  // False when a task for the same file is in the list (it then stays with the
  // caller).
  bool Start(Task* task);
  bool RemoveTask(const std::string& path);
  bool Cancel(const std::string& path);
  bool CancelAll();
  bool IsRuning(const std::string& path);

  // Runs on a pool thread: the task's procedure, then its removal.
  static void RunTask(CAsyncTask* engine, Task* task);
  void StartConvert(Task* task);
  void GetPageCount(Task* task);

  // Wait for the server window (up to about 10 s) / kill the server and wait
  // for its window to go (up to about 3 s). A cancelled task cuts both short.
  void WaitSolid(Task* task);
  void RestartSolid(Task* task);

  void SetServerProcess(std::shared_ptr<ServerProcess> process);
  void SetTiming(const SolidTiming& timing);
  SolidTiming Timing();

  // Outputs planned by the conversions of the current run (the conversions
  // started while others still ran): a later file of the same name gets a
  // numbered output even where the earlier output is not on disk yet or is
  // an image folder that would be used again. Forgotten when the last
  // conversion of the run leaves the list.
  std::set<std::string> PlannedOutputs();
  void PlanOutput(const std::string& path);

  std::atomic<int> count{0};

  ~CAsyncTask();
  CAsyncTask(const CAsyncTask&) = delete;
  CAsyncTask& operator=(const CAsyncTask&) = delete;

 private:
  CAsyncTask();
  std::shared_ptr<ServerProcess> Process();
  void CheckServerMemory(Task* task);

  std::list<Task*> list_;
  std::set<std::string> planned_;
  std::mutex lock_;
  std::atomic<bool> stopping_{false};
  std::shared_ptr<ServerProcess> process_;
  SolidTiming timing_;
  ThreadPool pageCountPool_{1};
  ThreadPool convertPool_{1};
};

// Sends message with the task to the main window, when there is one.
void NotifyMainWindow(unsigned message, Task* task);

}  // namespace texavo
