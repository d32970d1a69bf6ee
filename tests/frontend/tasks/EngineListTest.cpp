// The engine's list and its two pools.
#include <future>

#include "EngineFixture.h"

namespace texavo::test {
namespace {

using EngineListTest = EngineTest;

TEST_F(EngineListTest, OneTaskPerFileAndRemovalWhenDone) {
  const std::string dir = NewFolder("list-identity");
  Script script;
  // One status that keeps the job running (jobStatus 1, progress 10) repeats on every poll, so the
  // conversion stays busy until it is cancelled.
  script.statuses = {Status(301, 1, 10)};
  server_->SetScript(script);
  const FileItem item = PdfItem(dir, "a.pdf", kModeWord, kFormatDocx);
  CAsyncTask& engine = CAsyncTask::Instance();
  std::promise<void> running;
  std::atomic<bool> seen{false};
  // The hook sees every message the window gets; exchange sets the promise only once, since a
  // second set_value would throw.
  window_.onSend = [&](unsigned message, Task* task) {
    if (message == WM_TASK_PROGRESS && task->progress == 10 && !seen.exchange(true)) {
      running.set_value();
    }
  };
  Task* conversion = engine.CreateTask(kTaskConvert, item);
  ASSERT_TRUE(engine.Start(conversion));
  // Waiting for progress 10 makes sure the conversion is running, not merely queued, before a
  // second task claims the same path.
  running.get_future().wait();

  // Same path, other kind: refused and left with the caller.
  Task* count = engine.CreateTask(kTaskPageCount, item);
  EXPECT_FALSE(engine.Start(count));
  delete count;
  EXPECT_TRUE(engine.IsRuning(item.filePath));
  EXPECT_EQ(engine.count, 1);
  // For a path with no task, both Cancel and RemoveTask return false.
  EXPECT_FALSE(engine.Cancel(dir + "/other.pdf"));
  EXPECT_FALSE(engine.RemoveTask(dir + "/other.pdf"));

  EXPECT_TRUE(engine.Cancel(item.filePath));
  EXPECT_EQ(window_.WaitFinal(item.filePath).state, TaskCancelled);
  EXPECT_FALSE(engine.IsRuning(item.filePath));
  EXPECT_EQ(engine.count, 0);
}

TEST_F(EngineListTest, PageCountRunsBesideAConversionAndQueuedCancelledTasksSendNothing) {
  const std::string dir = NewFolder("list-pools");
  Script script;
  // One finished status (jobStatus 2, progress 100) repeats, so each conversion succeeds on its
  // first poll.
  script.statuses = {Status(0, 2, 100)};
  script.pageCounts = {protocol::PageCountResponse{5, 0, ""}};
  server_->SetScript(script);
  const FileItem first = PdfItem(dir, "first.pdf", kModeWord, kFormatDocx);
  const FileItem second = PdfItem(dir, "second.pdf", kModeWord, kFormatDocx);
  const FileItem counted = PdfItem(dir, "counted.pdf", kModeWord, kFormatDocx);

  // The first conversion holds its pool until the page count has finished: if
  // both ran on one thread this would never end.
  std::promise<void> countDone;
  // A shared_future lets the hook wait through its captured reference while the promise is set
  // from another message.
  std::shared_future<void> countDoneFuture = countDone.get_future().share();
  window_.onSend = [&](unsigned message, Task* task) {
    if (task->item.filePath == first.filePath && message == WM_TASK_PROGRESS &&
        task->progress == 1) {
      countDoneFuture.wait();
    }
    if (task->item.filePath == counted.filePath && message == WM_TASK_DONE) {
      countDone.set_value();
    }
  };
  CAsyncTask& engine = CAsyncTask::Instance();
  ASSERT_TRUE(engine.Start(engine.CreateTask(kTaskConvert, first)));
  ASSERT_TRUE(engine.Start(engine.CreateTask(kTaskConvert, second)));
  EXPECT_TRUE(engine.Cancel(second.filePath));  // still queued behind the first
  ASSERT_TRUE(engine.Start(engine.CreateTask(kTaskPageCount, counted)));

  EXPECT_EQ(window_.WaitFinal(counted.filePath).pageTotal, 5);
  EXPECT_EQ(window_.WaitFinal(first.filePath).state, TaskSucceeded);
  EXPECT_EQ(window_.WaitFinal(second.filePath).state, TaskCancelled);
  // Only one startConvert reaches the server: the second task was cancelled before its turn and
  // never sends its request.
  EXPECT_EQ(server_->ConvertRequests().size(), 1u);
  EXPECT_EQ(window_.SeenFor(second.filePath).size(), 1u);  // only its final state
}

TEST_F(EngineListTest, ConversionsRunInStartOrder) {
  const std::string dir = NewFolder("list-order");
  Script script;
  // A finished status on every poll lets the ten conversions complete one after another.
  script.statuses = {Status(0, 2, 100)};
  server_->SetScript(script);
  CAsyncTask& engine = CAsyncTask::Instance();
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i) {
    const FileItem item = PdfItem(dir, "f" + std::to_string(i) + ".pdf", kModeWord, kFormatDocx);
    paths.push_back(item.filePath);
    ASSERT_TRUE(engine.Start(engine.CreateTask(kTaskConvert, item)));
  }
  for (const std::string& path : paths) EXPECT_EQ(window_.WaitFinal(path).state, TaskSucceeded);
  std::vector<std::string> sent;
  for (const auto& request : server_->ConvertRequests()) sent.push_back(request.filePath);
  // Matching the recorded request paths to start order checks that the conversion pool takes tasks
  // first in, first out.
  EXPECT_EQ(sent, paths);
}

}  // namespace
}  // namespace texavo::test
