#include "Runner.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>

#include "Console.h"
#include "ConsoleWindow.h"
#include "Inputs.h"
#include "app/Application.h"
#include "tasks/AsyncTask.h"
#include "utility/Helpers.h"

namespace texavo::cli {
namespace {

constexpr auto kUnpackWait = std::chrono::minutes(5);
// A conversion whose server gives no status for this long has lost its server.
constexpr int kSilentLimitMs = 60000;

std::atomic<bool> g_interrupted{false};

// SIGINT and SIGTERM are taken by one thread: the first cancels every task,
// the second (or one during a password prompt) ends the program at once.
void StartSignalThread(Console* console) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, console] {
    for (;;) {
      int signal = 0;
      if (sigwait(&signals, &signal) != 0) continue;
      if (g_interrupted.exchange(true) || console->Asking()) {
        console->RestoreTerminal();
        _exit(130);
      }
      console->Message("cancelling ...");
      CAsyncTask::Instance().CancelAll();
    }
  }).detach();
}

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

FileItem ItemFor(const Options& options, const Job& job, const std::string& outputFolder) {
  FileItem item;
  item.fileName = job.name;
  item.filePath = job.path;
  item.filePaths = job.images;
  item.docType = options.mode;
  item.formatId = options.format;
  item.outPath = outputFolder;
  item.bOCR = options.ocr;
  item.ocrLang = options.ocrLang;
  return item;
}

}  // namespace

int Run(const Options& options) {
  Console console(options.verbose);
  StartSignalThread(&console);

  std::string outputFolder;
  if (!options.outputFolder.empty()) {
    std::error_code ec;
    outputFolder = std::filesystem::absolute(options.outputFolder, ec).lexically_normal();
    if (!CreateDirectoryTree(outputFolder)) {
      console.Message("cannot create the output folder " + outputFolder);
      return 2;
    }
    outputFolder = WithSeparator(outputFolder);
  }

  // The jobs: one per file, or one for all images.
  std::vector<Job> jobs;
  const std::vector<Input> inputs = ExpandInputs(options.mode, options.inputs);
  if (inputs.empty()) {
    console.Message("no file to convert in the folders given");
    return 2;
  }
  size_t imagesJob = SIZE_MAX;
  for (const Input& input : inputs) {
    if (options.mode == kModeImagesToPdf && input.reason.empty() && imagesJob != SIZE_MAX) {
      jobs[imagesJob].images.push_back(input.path);
      continue;
    }
    Job job;
    job.path = input.path;
    job.name = FileNameOfPath(input.path);
    job.reason = input.reason;
    if (options.mode == kModeImagesToPdf && input.reason.empty()) {
      job.images.push_back(input.path);
      imagesJob = jobs.size();
    }
    jobs.push_back(std::move(job));
  }

  // Start-up as the window program does it; several command lines may run
  // beside each other and beside the window.
  Application app([&console](const std::string& text) { console.Message(text); });
  if (app.Initialize() == Application::Instance::kFailed) {
    console.Message("cannot create the front end's lock in the runtime folder");
    return 1;
  }
  app.CheckServerPackage();
  CAsyncTask& engine = CAsyncTask::Instance();
  SolidTiming timing = engine.Timing();
  timing.silentLimitMs = kSilentLimitMs;
  engine.SetTiming(timing);
  if (!app.WaitForService(kUnpackWait)) {
    console.Message("the conversion server could not be unpacked");
    return 1;
  }
  ConsoleWindow window(options, console, jobs);
  app.AttachWindow(&window);

  // Page counts first (images to PDF has none) ...
  std::vector<size_t> counting;
  if (options.mode != kModeImagesToPdf) {
    for (size_t i = 0; i < jobs.size(); ++i) {
      if (jobs[i].reason.empty()) counting.push_back(i);
    }
    window.Expect(counting);
    for (size_t i : counting) {
      Task* task = engine.CreateTask(kTaskPageCount, ItemFor(options, jobs[i], outputFolder));
      if (options.passwordGiven) {
        task->ansiPassword = options.password;
        task->item.passWord = options.password;
        jobs[i].passwordFromOption = true;
      }
      engine.Start(task);
    }
    window.WaitDone(counting);
    // A task leaves the list just after its final notification, and a file
    // has one task at a time.
    app.WaitForTasks();
  }

  // ... then the conversions, one after another in argument order.
  std::vector<size_t> converting;
  for (size_t i = 0; i < jobs.size(); ++i) {
    Job& job = jobs[i];
    if (!job.reason.empty()) continue;
    if (options.mode != kModeImagesToPdf && job.state != TaskSucceeded) continue;
    converting.push_back(i);
  }
  window.Expect(converting);
  for (size_t i : converting) {
    Job& job = jobs[i];
    FileItem item = ItemFor(options, job, outputFolder);
    item.passWord = job.password;
    if (!options.pages.empty()) {
      item.convertRange = options.pages;
    } else if (job.pageCount > 0) {
      item.convertRange = "1-" + std::to_string(job.pageCount);
    }
    if (g_interrupted) {
      window.Fail(i, "cancelled");
      continue;
    }
    Task* task = engine.CreateTask(kTaskConvert, item);
    if (!engine.Start(task)) {
      delete task;
      window.Fail(i, "the file is already being worked on");
    }
  }
  window.WaitDone(converting);

  // Files that never reached the engine.
  for (const Job& job : jobs) {
    if (job.state == -1 && !job.reason.empty()) console.Result(window.ResultLine(job));
  }

  app.Shutdown();

  bool allSucceeded = true;
  for (const Job& job : jobs) {
    allSucceeded = allSucceeded && job.state == TaskSucceeded && job.reason.empty();
  }
  if (g_interrupted) return 130;
  return allSucceeded ? 0 : 1;
}

}  // namespace texavo::cli
