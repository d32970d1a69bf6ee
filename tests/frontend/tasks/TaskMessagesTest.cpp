// The texts the front ends show for a task that did not succeed: the cause the
// task found, and the file it is about.
#include <gtest/gtest.h>

#include "tasks/TaskMessages.h"

namespace texavo {
namespace {

// Every case uses the same task, with source /in/a.pdf, output /out/a.xlsx and failed path
// /in/a|b.png, so each text also shows which path a cause picks. Disk-full codes 6 and 7 name the
// output folder and code 9 the whole output path. An unreadable source names the source for a page
// count but the failed path for a conversion, and an unlisted code such as 2 is quoted as a
// number.
TEST(TaskMessagesTest, EachOutcomeNamesItsOwnCause) {
  struct Case {
    int kind;
    int state;
    int errorCode;
    const char* expected;
  };
  const Case cases[] = {
      {kTaskConvert, TaskFailed, 10, "the file is damaged and could not be repaired"},
      {kTaskConvert, TaskDiskFull, 6, "not enough disk space for the output in /out/"},
      {kTaskConvert, TaskDiskFull, 7,
       "cannot write into the output folder /out/: permission denied"},
      {kTaskConvert, TaskDiskFull, 9,
       "the output name is too long for the file system: /out/a.xlsx"},
      {kTaskPageCount, TaskBadFile, kErrorSourceUnreadable,
       "cannot read /in/a.pdf: permission denied"},
      {kTaskPageCount, TaskBadFile, 0, "the file cannot be opened (damaged, or not a PDF)"},
      {kTaskConvert, TaskFailed, kErrorSourceUnreadable,
       "cannot read /in/a|b.png: permission denied"},
      {kTaskConvert, TaskFailed, kErrorImageUnreadable, "cannot read the image /in/a|b.png"},
      {kTaskConvert, TaskFailed, kErrorImageNameSeparator,
       "the image name /in/a|b.png holds \"|\", which the conversion service cannot take"},
      {kTaskConvert, TaskFailed, 3, "the images could not be put into a PDF"},
      {kTaskConvert, TaskFailed, kErrorNoOutput,
       "the converter reported success but wrote no output"},
      {kTaskConvert, TaskFailed, 0, "the conversion service stopped before the job was finished"},
      {kTaskConvert, TaskFailed, 2, "conversion failed with error code 2"},
      {kTaskConvert, TaskCancelled, 0, "cancelled"},
  };
  for (const Case& c : cases) {
    Task task(c.kind, FileItem{});
    task.item.filePath = "/in/a.pdf";
    task.state = c.state;
    task.errorCode = c.errorCode;
    task.outputPath = "/out/a.xlsx";
    task.failedPath = "/in/a|b.png";
    EXPECT_EQ(FormatTaskMessage(TaskMessageOf(task)), c.expected) << c.state << "/" << c.errorCode;
  }
  // The table must list entry i with id i, in order and with no gaps, so an id can index it
  // directly.
  size_t count = 0;
  const TaskMessageText* table = TaskMessageTable(&count);
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(static_cast<size_t>(table[i].id), i);
}

}  // namespace
}  // namespace texavo
