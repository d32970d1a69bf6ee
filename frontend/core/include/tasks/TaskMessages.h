#pragma once
// What the user is told about a task that did not succeed. One table of texts
// for every front end: the command line prints them, the window shows them
// (translated by their id). "%s" in a text stands for the file or folder the
// message names, "%d" for a number; FormatTaskMessage fills them in.
#include <string>

#include "tasks/Task.h"

namespace texavo {

enum class TaskMessageId {
  kNone,  // succeeded
  kCancelled,
  kBadFile,
  kSourceUnreadable,
  kNoPasswordGiven,
  kNeedsOwnerPassword,
  kFileMissing,
  kServiceDown,
  kDiskFull,
  kOutputDenied,
  kOutputNameTooLong,
  kNoImages,
  kNoOutputName,
  kServiceSilent,
  kServiceStopped,
  kSourceDamaged,
  kImagesNotMerged,
  kImageUnreadable,
  kImageNameSeparator,
  kPageRangeRejected,
  kNoOutput,
  kConversionFailedCode,
  kPageCountUnknownCode,
  kPageCountFailed,
  kOtherUsersPort,
  kWaitingForTurn,
};

struct TaskMessageText {
  TaskMessageId id;
  const char* text;
};

// The whole table, in TaskMessageId order; for translators and tests.
const TaskMessageText* TaskMessageTable(size_t* count);
const char* TaskMessageTextOf(TaskMessageId id);

struct TaskMessage {
  TaskMessageId id = TaskMessageId::kNone;
  std::string subject;  // the file or folder for "%s"
  int number = 0;       // for "%d"
};

// The message for a task in a final state other than TaskSucceeded.
TaskMessage TaskMessageOf(const Task& task);
// The text with its "%s" and "%d" filled in.
std::string FormatTaskMessage(const TaskMessage& message);
// The same for another wording of the message's text (a translation).
std::string FillTaskMessage(std::string text, const TaskMessage& message);

}  // namespace texavo
