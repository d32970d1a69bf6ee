/*
 * RecordingWindow stands in for the main window. On each Send from the task engine it may answer a
 * password prompt, then runs the test's hook, records the message, state and progress under the
 * source path, and on a final WM_TASK_DONE stores an Outcome and wakes WaitFinal. WaitFinal and
 * SeenFor hand those records over and remove them, so a later run of the same path starts fresh.
 * The other helpers build a private folder tree once per process and create, write and check files
 * below it.
 */
#include "TestSupport.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace texavo::test {

intptr_t RecordingWindow::Send(unsigned message, uintptr_t, intptr_t lParam) {
  Task* task = reinterpret_cast<Task*>(lParam);
  // Takes the first queued password. With none left the answer stays empty, which the task treats
  // as declined.
  if (message == WM_TASK_DONE && task->state == TaskNeedPassword) {
    std::string answer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!passwords.empty()) {
        answer = passwords.front();
        passwords.erase(passwords.begin());
      }
    }
    task->item.passWord = answer;
    task->ansiPassword = answer;
  }
  // The hook runs before mutex_ is taken, so a hook that cancels a task or swaps the script does
  // not run under the window's lock.
  if (onSend) onSend(message, task);
  std::lock_guard<std::mutex> lock(mutex_);
  seen_[task->item.filePath].push_back({message, task->state, task->progress});
  // Intermediate states such as a password request are recorded but never count as final.
  if (message == WM_TASK_DONE && !IsIntermediateState(task->state)) {
    final_[task->item.filePath] = {task->state,    task->errorCode,  task->pageTotal,
                                   task->progress, task->outputPath, task->missingName};
    changed_.notify_all();
  }
  return 0;
}

Outcome RecordingWindow::WaitFinal(const std::string& path) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!changed_.wait_for(lock, std::chrono::seconds(30), [&] { return final_.count(path); })) {
    throw std::runtime_error("no final state for " + path);
  }
  Outcome outcome = final_[path];
  // Removing the outcome lets a later run of the same path wait for its own final state.
  final_.erase(path);
  lock.unlock();
  // The final notification comes just before the task leaves the list.
  while (CAsyncTask::Instance().IsRuning(path)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return outcome;
}

std::vector<Seen> RecordingWindow::SeenFor(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Seen> seen = seen_[path];
  seen_.erase(path);
  return seen;
}

namespace {
std::string g_root;
}

std::string MakePrivateEnvironment() {
  char pattern[] = "/tmp/texavo-tasks-XXXXXX";
  g_root = mkdtemp(pattern);
  for (const char* name : {"home", "run", "data", "config", "tmp"}) {
    std::filesystem::create_directories(g_root + "/" + name);
  }
  // XDG_RUNTIME_DIR must be private to its owner, hence owner-only permissions.
  std::filesystem::permissions(g_root + "/run", std::filesystem::perms::owner_all);
  setenv("HOME", (g_root + "/home").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (g_root + "/run").c_str(), 1);
  setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
  setenv("TMPDIR", (g_root + "/tmp").c_str(), 1);
  return g_root;
}

std::string NewFolder(const std::string& name) {
  const std::string path = g_root + "/" + name;
  // Clearing first means a folder name reused by a test always starts empty.
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // symlink_status also counts a dangling link, and the error_code overload keeps a missing path
  // from throwing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace texavo::test
