/*
 * Turns engine notifications into per-file outcomes. Send runs on worker threads under mutex_,
 * finds the Job by the task's file path and forwards progress or, on completion, picks password,
 * service-wait or final handling. Answers such as the password or a cancel are written into the
 * task so the engine acts on them after Send returns. The main thread marks a phase's jobs with
 * Expect and blocks in WaitDone until OnFinal or Fail sets each done and notifies changed_.
 */
#include "ConsoleWindow.h"

#include <thread>

#include "tasks/TaskMessages.h"

namespace texavo::cli {
namespace {

constexpr int kMaxPasswordAsks = 3;
constexpr auto kServiceRetryPause = std::chrono::milliseconds(500);

}  // namespace

ConsoleWindow::ConsoleWindow(const Options& options, Console& console, std::vector<Job>& jobs)
    : options_(options), console_(console), jobs_(jobs) {}

Job* ConsoleWindow::Find(const std::string& path) {
  for (Job& job : jobs_) {
    if (job.path == path) return &job;
  }
  return nullptr;
}

intptr_t ConsoleWindow::Send(unsigned message, uintptr_t, intptr_t lParam) {
  // The notifications carry the task's address in lParam.
  Task* task = reinterpret_cast<Task*>(lParam);  // NOLINT(performance-no-int-to-ptr)
  std::unique_lock<std::mutex> lock(mutex_);
  Job* job = Find(task->item.filePath);
  // Notifications for a file that is not a job are ignored.
  if (!job) return 0;
  if (message == WM_TASK_PROGRESS) {
    // A waiting task shows a message instead of moving the bar.
    if (task->waiting) {
      console_.Message(job->name + ": " + TaskMessageTextOf(TaskMessageId::kWaitingForTurn));
      return 0;
    }
    job->progress = task->progress;
    console_.Progress(job->path, job->name, task->progress);
  } else if (message == WM_TASK_DONE) {
    switch (task->state) {
      case TaskNeedPassword:
        OnNeedPassword(*job, task);
        break;
      case TaskServiceStarting:
        OnServiceStarting(*job, task);
        break;
      default:
        OnFinal(*job, task);
        break;
    }
  }
  return 0;
}

void ConsoleWindow::OnNeedPassword(Job& job, Task* task) {
  std::string answer;
  // With --password the first request gets it once; a second request for the same file fails with
  // the text below.
  if (options_.passwordGiven && !job.passwordFromOption) {
    // The first request of a file carries --password; this asks for another.
    answer = options_.password;
    job.passwordFromOption = true;
  } else if (options_.passwordGiven) {
    job.reason = "the password given does not open it";
  } else if (!console_.HasTerminal()) {
    job.reason = "it needs a password: give --password-file or run on a terminal";
  } else if (job.passwordAsks >= kMaxPasswordAsks) {
    job.reason = "wrong password";
  } else {
    ++job.passwordAsks;
    const std::string prompt =
        (job.passwordAsks == 1 ? "Password for " : "Wrong password. Password for ") + job.name +
        ": ";
    // End of input or an empty answer both give up on the file.
    if (!console_.AskHidden(prompt, &answer) || answer.empty()) {
      answer.clear();
      job.reason = "no password given";
    }
  }
  // An empty answer is written into the task too.
  task->item.passWord = answer;
  task->ansiPassword = answer;
  // job.password keeps the last non-empty answer.
  if (!answer.empty()) job.password = answer;
}

void ConsoleWindow::OnServiceStarting(Job& job, Task* task) {
  const auto now = std::chrono::steady_clock::now();
  // A default time point means the job is not yet waiting; only the first notice is printed.
  if (job.waitingSince == std::chrono::steady_clock::time_point{}) {
    job.waitingSince = now;
    console_.Message("waiting for the conversion service to start");
  }
  // After serviceWait (60 s by default) the task is cancelled and flagged so Reason can name the
  // cause.
  if (now - job.waitingSince > serviceWait) {
    job.serviceTimedOut = true;
    task->cancelled = 1;
    return;
  }
  // The send is the pause between attempts.
  std::this_thread::sleep_for(kServiceRetryPause);
}

void ConsoleWindow::OnFinal(Job& job, Task* task) {
  job.state = task->state;
  job.errorCode = task->errorCode;
  job.progress = task->progress;
  if (task->kind == kTaskPageCount) {
    // A failed count stores a negative page count.
    job.pageCount = task->state == TaskSucceeded ? task->pageTotal : -3;
    // The password that opened the file is kept for the next phase.
    if (task->state == TaskSucceeded) job.password = task->ansiPassword;
  } else {
    job.outputPath = task->outputPath;
  }
  if (task->state != TaskSucceeded) {
    job.reason = Reason(job, *task);
  } else {
    job.reason.clear();
  }
  // A failed page count ends the file; a conversion always does.
  if (task->kind == kTaskConvert || task->state != TaskSucceeded) {
    console_.Result(ResultLine(job));
  }
  // done is set after the result line, so the waiter never sees a job done before its line is
  // printed.
  job.done = true;
  changed_.notify_all();
}

std::string ConsoleWindow::Reason(const Job& job, const Task& task) const {
  // What only the command line knows: its own give-up and password texts.
  if (task.state == TaskCancelled && job.serviceTimedOut) {
    return "the conversion service did not start";
  }
  // For a refused password, the reason chosen in OnNeedPassword wins over the engine's message.
  if (task.state == TaskPasswordRefused && !job.reason.empty()) return job.reason;
  return FormatTaskMessage(TaskMessageOf(task));
}

std::string ConsoleWindow::ResultLine(const Job& job) const {
  // For example "OK   a.pdf -> out/a.docx"; a success with a reason set still prints FAIL.
  if (job.state == TaskSucceeded && job.reason.empty()) {
    return "OK   " + job.path + " -> " + job.outputPath;
  }
  return "FAIL " + job.path + ": " + job.reason;
}

void ConsoleWindow::Fail(size_t index, const std::string& reason) {
  std::lock_guard<std::mutex> lock(mutex_);
  Job& job = jobs_[index];
  job.state = TaskFailed;
  job.reason = reason;
  // Marking it done keeps WaitDone from waiting on a job that will never be notified.
  job.done = true;
  console_.Result(ResultLine(job));
  changed_.notify_all();
}

void ConsoleWindow::Expect(const std::vector<size_t>& indexes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // This must come before the phase's tasks start, or WaitDone would see done left over from the
  // previous phase.
  for (size_t i : indexes) jobs_[i].done = false;
}

void ConsoleWindow::WaitDone(const std::vector<size_t>& indexes) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is checked under the lock; an empty index list returns at once.
  changed_.wait(lock, [&] {
    for (size_t i : indexes) {
      if (!jobs_[i].done) return false;
    }
    return true;
  });
}

}  // namespace texavo::cli
