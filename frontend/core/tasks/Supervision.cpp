// The engine's side of the server supervision: waiting for the server, killing
// it, and the memory check before a job.
#include <chrono>
#include <thread>

#include "ServerWindow.h"
#include "config/AppConfig.h"
#include "config/Log.h"
#include "package/Solid.h"
#include "platform/Endpoint.h"
#include "platform/Process.h"
#include "protocol/Contract.h"
#include "tasks/AsyncTask.h"

namespace texavo {
namespace {

class ServerWindowProcess : public ServerProcess {
 public:
  bool Find(int* pid) override {
    return platform::Endpoint::Find(protocol::kServerWindowClass, {}, pid);
  }
  void Terminate(int pid) override {
    if (pid > 0) platform::TerminateProcess(pid);
  }
  long WorkingSetKB(int pid) override { return pid > 0 ? platform::WorkingSetKB(pid) : -1; }
};

bool Cancelled(const Task* task) { return task && task->cancelled; }

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Looks for the server window up to tries times, sleepMs apart, until it is
// there (present) or gone (!present), logging each look as state or "not "
// state.
void PollServerWindow(const Task* task, ServerProcess& process, bool present, int tries,
                      int sleepMs, const char* function, const char* state) {
  for (int i = 0; i < tries && !Cancelled(task); ++i) {
    int pid = 0;
    if (process.Find(&pid) == present) {
      TEXAVO_LOG(kLogInfo, "ui", function,
                 "DoWordConversion CCommonFun::CheckProcessByClassName %s strClassName=%s", state,
                 protocol::kServerWindowClass);
      return;
    }
    TEXAVO_LOG(kLogInfo, "ui", function,
               "DoWordConversion CCommonFun::CheckProcessByClassName not %s strClassName=%s", state,
               protocol::kServerWindowClass);
    SleepMs(sleepMs);
  }
}

}  // namespace

std::shared_ptr<ServerProcess> MakeServerWindowProcess() {
  return std::make_shared<ServerWindowProcess>();
}

void CAsyncTask::WaitSolid(Task* task) {
  const SolidTiming timing = Timing();
  PollServerWindow(task, *Process(), true, timing.waitTries, timing.waitSleepMs,
                   "CAsyncTask::WaitSolid", "start");
}

void CAsyncTask::RestartSolid(Task* task) {
  if (Cancelled(task)) return;
  const SolidTiming timing = Timing();
  const std::shared_ptr<ServerProcess> process = Process();
  int pid = 0;
  if (process->Find(&pid)) process->Terminate(pid);
  // The monitor starts the next server; WaitSolid waits for it.
  PollServerWindow(task, *process, false, timing.exitTries, timing.exitSleepMs,
                   "CAsyncTask::RestartSolid", "exit");
}

void CAsyncTask::CheckServerMemory(Task* task) {
  TEXAVO_LOG(kLogInfo, "ui", "CAsyncTask::StartConvert", "CAsyncTask::StartTEXAVO() CheckMem");
  int pid = 0;
  const std::shared_ptr<ServerProcess> process = Process();
  if (!process->Find(&pid)) return;
  const long workingSetKB = process->WorkingSetKB(pid);
  if (workingSetKB < 0 || workingSetKB <= AppConfig::Instance().serverMemoryLimitKB) return;
  RestartSolid(task);
  WaitSolid(task);
}

}  // namespace texavo
