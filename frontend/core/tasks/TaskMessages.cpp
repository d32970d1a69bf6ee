/*
 * Turns a finished task into a TaskMessage, which holds a text id plus an optional subject path or
 * number, and renders it as text. TaskMessageOf chooses the message by task state and hands failed
 * conversions to ConversionFailure, which chooses by error code. FormatTaskMessage then looks the
 * id up in the fixed kTexts table and fills that text's single placeholder. TaskMessageTable hands
 * the raw table to callers that list every text.
 */
#include "tasks/TaskMessages.h"

#include <iterator>

#include "tasks/OutputNaming.h"

namespace texavo {
namespace {

// clang-format off
constexpr TaskMessageText kTexts[] = {
    {TaskMessageId::kNone, ""},
    {TaskMessageId::kCancelled, "cancelled"},
    {TaskMessageId::kBadFile, "the file cannot be opened (damaged, or not a PDF)"},
    {TaskMessageId::kSourceUnreadable, "cannot read %s: permission denied"},
    {TaskMessageId::kNoPasswordGiven, "no password given"},
    {TaskMessageId::kNeedsOwnerPassword, "its copy protection needs the owner password"},
    {TaskMessageId::kFileMissing, "file not found: %s"},
    {TaskMessageId::kServiceDown, "the conversion service did not accept the job"},
    {TaskMessageId::kDiskFull, "not enough disk space for the output in %s"},
    {TaskMessageId::kOutputDenied, "cannot write into the output folder %s: permission denied"},
    {TaskMessageId::kOutputNameTooLong, "the output name is too long for the file system: %s"},
    {TaskMessageId::kNoImages, "the PDF holds no images"},
    {TaskMessageId::kNoOutputName,
     "the output exists and no numbered name (1) to (1000) was free"},
    {TaskMessageId::kServiceSilent, "the conversion service stopped answering"},
    {TaskMessageId::kServiceStopped, "the conversion service stopped before the job was finished"},
    {TaskMessageId::kSourceDamaged, "the file is damaged and could not be repaired"},
    {TaskMessageId::kImagesNotMerged, "the images could not be put into a PDF"},
    {TaskMessageId::kImageUnreadable, "cannot read the image %s"},
    {TaskMessageId::kImageNameSeparator,
     "the image name %s holds \"|\", which the conversion service cannot take"},
    {TaskMessageId::kPageRangeRejected, "the page range was rejected"},
    {TaskMessageId::kNoOutput, "the converter reported success but wrote no output"},
    {TaskMessageId::kConversionFailedCode, "conversion failed with error code %d"},
    {TaskMessageId::kPageCountUnknownCode, "the server answered with the unknown code %d"},
    {TaskMessageId::kPageCountFailed, "the page count could not be read"},
    {TaskMessageId::kOtherUsersPort,
     "port %d belongs to another user's program: no request is sent to it"},
    {TaskMessageId::kWaitingForTurn, "waiting for another conversion"},
};
// clang-format on

TaskMessage Message(TaskMessageId id, std::string subject = {}, int number = 0) {
  // The subject fills a %s and the number fills a %d; texts without a placeholder ignore both.
  return TaskMessage{id, std::move(subject), number};
}

// Named error constants are checked first, then the server's raw codes, where 0 and 301 both mean
// the service stopped. Any other code is shown with its number, so errorCode 42 gives "conversion
// failed with error code 42".
TaskMessage ConversionFailure(const Task& task) {
  switch (task.errorCode) {
    case kErrorNoOutputName:
      return Message(TaskMessageId::kNoOutputName);
    case kErrorServerSilent:
      return Message(TaskMessageId::kServiceSilent);
    case kErrorSourceUnreadable:
      return Message(TaskMessageId::kSourceUnreadable, task.failedPath);
    case kErrorImageUnreadable:
      return Message(TaskMessageId::kImageUnreadable, task.failedPath);
    case kErrorImageNameSeparator:
      return Message(TaskMessageId::kImageNameSeparator, task.failedPath);
    case kErrorNoOutput:
      return Message(TaskMessageId::kNoOutput);
    case 0:
    case 301:
      return Message(TaskMessageId::kServiceStopped);
    case 3:
      return Message(TaskMessageId::kImagesNotMerged);
    case 8:
      return Message(TaskMessageId::kPageRangeRejected);
    case 10:
      return Message(TaskMessageId::kSourceDamaged);
    default:
      return Message(TaskMessageId::kConversionFailedCode, {}, task.errorCode);
  }
}

}  // namespace

// The count is written through the pointer, so callers must pass a valid one.
const TaskMessageText* TaskMessageTable(size_t* count) {
  *count = std::size(kTexts);
  return kTexts;
}

// Linear search over the table; an id missing from it yields an empty text, the same as kNone.
const char* TaskMessageTextOf(TaskMessageId id) {
  for (const TaskMessageText& entry : kTexts) {
    if (entry.id == id) return entry.text;
  }
  return "";
}

TaskMessage TaskMessageOf(const Task& task) {
  // Tasks of any other kind take the page-count branches below.
  const bool convert = task.kind == kTaskConvert;
  switch (task.state) {
    case TaskSucceeded:
      return Message(TaskMessageId::kNone);
    case TaskCancelled:
      return Message(TaskMessageId::kCancelled);
    case TaskBadFile:
      // A bad file whose cause was a read error names the source path instead of calling the file
      // damaged.
      return task.errorCode == kErrorSourceUnreadable
                 ? Message(TaskMessageId::kSourceUnreadable, task.item.filePath)
                 : Message(TaskMessageId::kBadFile);
    case TaskPasswordRefused:
      // A conversion refused here needs the owner password, while any other task kind simply had
      // none given.
      return Message(convert ? TaskMessageId::kNeedsOwnerPassword
                             : TaskMessageId::kNoPasswordGiven);
    case TaskFileMissing:
      return Message(TaskMessageId::kFileMissing, task.missingName);
    case TaskServiceDown:
      return Message(TaskMessageId::kServiceDown);
    case TaskDiskFull:
      // The server's write failures: 6 no space, 7 no permission, 9 name too long.
      if (task.errorCode == 7)
        return Message(TaskMessageId::kOutputDenied, FolderOfPath(task.outputPath));
      // A name that is too long is shown as the full output path; the other two write failures
      // show only the folder.
      if (task.errorCode == 9) return Message(TaskMessageId::kOutputNameTooLong, task.outputPath);
      // Code 6 and every unlisted code fall back to the disk-full text.
      return Message(TaskMessageId::kDiskFull, FolderOfPath(task.outputPath));
    case TaskNoImages:
      return Message(TaskMessageId::kNoImages);
    case TaskFailed:
      if (convert) return ConversionFailure(task);
      // A nonzero code means the server answered with a code the page count did not know.
      return task.errorCode ? Message(TaskMessageId::kPageCountUnknownCode, {}, task.errorCode)
                            : Message(TaskMessageId::kPageCountFailed);
    default:
      // An unexpected state is itself reported as the number in the generic failure text.
      return Message(TaskMessageId::kConversionFailedCode, {}, task.state);
  }
}

std::string FormatTaskMessage(const TaskMessage& message) {
  return FillTaskMessage(TaskMessageTextOf(message.id), message);
}

// Only the first placeholder is replaced, and %s wins over %d. For example, "file not found: %s"
// with subject "a.pdf" gives "file not found: a.pdf". The template is a parameter, so a text other
// than the table's can be filled from the same message.
std::string FillTaskMessage(std::string text, const TaskMessage& message) {
  if (const size_t at = text.find("%s"); at != std::string::npos) {
    text.replace(at, 2, message.subject);
  } else if (const size_t at = text.find("%d"); at != std::string::npos) {
    text.replace(at, 2, std::to_string(message.number));
  }
  return text;
}

}  // namespace texavo
