#pragma once
// The records of the task engine: a conversion-list entry, a task and its
// states. Modes and formats are in tasks/Formats.h.
#include <atomic>
#include <string>
#include <vector>

#include "tasks/Formats.h"

namespace texavo {

enum TaskKind { kTaskPageCount = 1, kTaskConvert = 2 };

enum TaskState {
  TaskSucceeded = 0,
  TaskFailed = 1,
  TaskCancelled = 2,
  TaskBadFile = 3,
  TaskServiceStarting = 4,  // intermediate: the task asks again afterwards
  TaskNeedPassword = 5,     // intermediate: the window writes the password fields
  TaskPasswordRefused = 6,
  TaskFileMissing = 7,
  TaskServiceDown = 8,
  TaskDiskFull = 9,
  TaskNoImages = 10,
};

// errorCode of a conversion that ended TaskFailed before anything was sent
// because no numbered output name was free (the server's codes are >= 0).
constexpr int kErrorNoOutputName = -2;
// errorCode of a conversion whose server stopped answering status polls for
// longer than SolidTiming::silentLimitMs.
constexpr int kErrorServerSilent = -3;
// errorCode of a task whose source (Task::failedPath) the user cannot read.
constexpr int kErrorSourceUnreadable = -4;
// errorCode of an images-to-PDF task with an image (Task::failedPath) that
// cannot be read, or whose name holds the request's list separator "|".
constexpr int kErrorImageUnreadable = -5;
constexpr int kErrorImageNameSeparator = -6;
// errorCode of a conversion that the server reported done without an output
// on disk.
constexpr int kErrorNoOutput = -7;

struct FileItem {
  std::string fileName;  // file name part of filePath, shown in the list
  std::string sizeText;  // the list's size column; not read by the engine
  std::string filePath;  // the task's identity in the engine
  std::string outFilePath;
  std::string passWord;
  std::string convertRange;
  std::vector<std::string> filePaths;  // images to PDF: every source, in order
  int pageCount = -1;                  // -1 reading, -2 not applicable, -3 unreadable
  int progress = 0;
  int supported = 1;
  int status = -1;
  std::string outPath;  // output folder ending in a separator; "" = beside the source
  int docType = kModeNone;
  int formatId = 0;
  bool bOCR = false;    // recognise every page's text (the window never asks)
  std::string ocrLang;  // recognition language; "" for the server's default
};

struct Task {
  Task(int kind, FileItem item) : kind(kind), item(std::move(item)) {}

  int kind;
  FileItem item;
  int pageTotal = -1;
  std::string ansiPassword;  // UTF-8; empty after the user declined
  int errorCode = 0;
  std::string missingName;
  std::string failedPath;  // the file a failure is about (kErrorImageUnreadable ...)
  std::string outputPath;  // output file, or for image output the output folder
  int state = TaskFailed;
  int progress = 0;
  std::atomic<int> cancelled{0};  // written by any thread, read by the worker
  // Set while a conversion waits for another one (of this or another front
  // end) to end; announced with WM_TASK_PROGRESS.
  bool waiting = false;
};

// True for the two states after which the same task goes on.
inline bool IsIntermediateState(int state) {
  return state == TaskServiceStarting || state == TaskNeedPassword;
}

}  // namespace texavo
