#include "tasks/AsyncTask.h"

#include <algorithm>
#include <exception>

#include "ServerWindow.h"

#include "config/AppConfig.h"
#include "config/Log.h"
#include "config/MainWindowLink.h"
#include "tasks/WorkingCopies.h"

namespace texavo {

void NotifyMainWindow(unsigned message, Task* task) {
  MainWindowLink* window = AppConfig::Instance().mainWindow;
  if (window) window->Send(message, 0, reinterpret_cast<intptr_t>(task));
}

CAsyncTask& CAsyncTask::Instance() {
  // The settings are made first so that they outlive the engine, whose running
  // task may still read them while the pools shut down at exit.
  AppConfig::Instance();
  static CAsyncTask engine;
  return engine;
}

CAsyncTask::CAsyncTask() : process_(MakeServerWindowProcess()) {
  // Copies of sources that a killed front end left beside them.
  WorkingCopies::RemoveLeftovers();
}

CAsyncTask::~CAsyncTask() {
  stopping_ = true;
  pageCountPool_.Stop();
  convertPool_.Stop();
  // Tasks whose callables were dropped, or that finished while stopping.
  std::lock_guard<std::mutex> lock(lock_);
  for (Task* task : list_) delete task;
  list_.clear();
}

Task* CAsyncTask::CreateTask(int kind, const FileItem& item) {
  TEXAVO_LOG(kLogInfo, "ui", "CAsyncTask::CreateTask", "Task Create path =%s ",
             item.filePath.c_str());
  return new Task(kind, item);
}

bool CAsyncTask::Start(Task* task) {
  TEXAVO_LOG(kLogInfo, "ui", "CAsyncTask::Start", "Task Start path =%s ",
             task->item.filePath.c_str());
  {
    // The check and the insertion are one step, so two callers cannot both
    // start a task for the same file.
    std::lock_guard<std::mutex> lock(lock_);
    for (Task* other : list_) {
      if (other->item.filePath == task->item.filePath) {
        TEXAVO_LOG(kLogInfo, "ui", "CAsyncTask::IsRuning", "task id = %s is runing",
                   task->item.filePath.c_str());
        return false;
      }
    }
    list_.push_back(task);
    ++count;
  }
  ThreadPool& pool = task->kind == kTaskPageCount ? pageCountPool_ : convertPool_;
  try {
    pool.commit(RunTask, this, task);
  } catch (const std::exception& e) {
    // Only at exit: the task can no longer run.
    TEXAVO_LOG(kLogError, "ui", "CAsyncTask::Start", "%s", e.what());
    std::lock_guard<std::mutex> lock(lock_);
    list_.remove(task);
    --count;
    return false;
  }
  return true;
}

bool CAsyncTask::RemoveTask(const std::string& path) {
  if (stopping_) return false;
  TEXAVO_LOG(kLogInfo, "ui", "CAsyncTask::RemoveTask", "Task Remove path =%s ", path.c_str());
  std::lock_guard<std::mutex> lock(lock_);
  for (auto it = list_.begin(); it != list_.end(); ++it) {
    if ((*it)->item.filePath == path) {
      list_.erase(it);
      --count;
      const bool runEnds = std::none_of(
          list_.begin(), list_.end(), [](const Task* task) { return task->kind == kTaskConvert; });
      if (runEnds) planned_.clear();
      return true;
    }
  }
  return false;
}

bool CAsyncTask::Cancel(const std::string& path) {
  TEXAVO_LOG(kLogInfo, "ui", "CAsyncTask::Cancel", "Task Cancel path =%s ", path.c_str());
  std::lock_guard<std::mutex> lock(lock_);
  for (Task* task : list_) {
    if (task->item.filePath == path) {
      task->cancelled = 1;
      return true;
    }
  }
  return false;
}

bool CAsyncTask::CancelAll() {
  TEXAVO_LOG(kLogInfo, "ui", "CAsyncTask::CancelAll", "Task CancelAll");
  std::lock_guard<std::mutex> lock(lock_);
  for (Task* task : list_) task->cancelled = 1;
  return true;
}

bool CAsyncTask::IsRuning(const std::string& path) {
  std::lock_guard<std::mutex> lock(lock_);
  for (Task* task : list_) {
    if (task->item.filePath == path) {
      TEXAVO_LOG(kLogInfo, "ui", "CAsyncTask::IsRuning", "task id = %s is runing", path.c_str());
      return true;
    }
  }
  return false;
}

void CAsyncTask::RunTask(CAsyncTask* engine, Task* task) {
  try {
    if (task->cancelled) {
      task->state = TaskCancelled;
      NotifyMainWindow(WM_TASK_DONE, task);
    } else if (task->kind == kTaskPageCount) {
      engine->GetPageCount(task);
    } else if (task->kind == kTaskConvert) {
      engine->StartConvert(task);
    }
  } catch (const std::exception& e) {
    // Nothing may leave a task unfinished: its window would wait for it forever.
    TEXAVO_LOG(kLogError, "ui", "CAsyncTask::RunTask", "task failed: %s", e.what());
    task->state = TaskFailed;
    NotifyMainWindow(WM_TASK_DONE, task);
  }
  // While stopping the task stays listed and the engine's destructor frees it.
  if (engine->RemoveTask(task->item.filePath)) delete task;
}

void CAsyncTask::SetServerProcess(std::shared_ptr<ServerProcess> process) {
  std::lock_guard<std::mutex> lock(lock_);
  process_ = std::move(process);
}

std::shared_ptr<ServerProcess> CAsyncTask::Process() {
  std::lock_guard<std::mutex> lock(lock_);
  return process_;
}

void CAsyncTask::SetTiming(const SolidTiming& timing) {
  std::lock_guard<std::mutex> lock(lock_);
  timing_ = timing;
}

std::set<std::string> CAsyncTask::PlannedOutputs() {
  std::lock_guard<std::mutex> lock(lock_);
  return planned_;
}

void CAsyncTask::PlanOutput(const std::string& path) {
  std::lock_guard<std::mutex> lock(lock_);
  planned_.insert(path);
}

SolidTiming CAsyncTask::Timing() {
  std::lock_guard<std::mutex> lock(lock_);
  return timing_;
}

}  // namespace texavo
