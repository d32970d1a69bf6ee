/*
 * Gives each engine test a fresh scripted server on its own port, a fake server process and a
 * recording window, all plugged into the engine singleton and the app config. The engine's timing
 * is cut to a few tries of a few milliseconds so that waits end quickly. Tests start tasks through
 * Run and read the final state the window records. TearDown cancels everything and waits for the
 * engine's count to reach zero before it unhooks the window and stops the server.
 */
#pragma once
// The engine wired to a scripted server, a recording window and a fake server
// process, with short waits.
#include <gtest/gtest.h>

#include <memory>

#include "ScriptedServer.h"
#include "TestSupport.h"
#include "config/AppConfig.h"
#include "protocol/SoapFunc.h"
#include "tasks/AsyncTask.h"

namespace texavo::test {

class EngineTest : public testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ScriptedServer>();
    // Points the client calls at this fixture's server port before any task is created.
    CSoapFunc::SetPort(server_->port());
    process_ = std::make_shared<FakeServerProcess>();
    CAsyncTask& engine = CAsyncTask::Instance();
    engine.SetServerProcess(process_);
    SolidTiming timing;
    timing.waitTries = 3;
    timing.waitSleepMs = 5;
    timing.exitTries = 3;
    timing.exitSleepMs = 1;
    timing.pollMs = 5;
    timing.unfinishedPolls = 3;
    engine.SetTiming(timing);
    AppConfig::Instance().mainWindow = &window_;
    AppConfig::Instance().serverMemoryLimitKB = 512000;
  }
  void TearDown() override {
    CAsyncTask::Instance().CancelAll();
    // The window and server must outlive every running task, so they are released only once the
    // engine counts no tasks.
    while (CAsyncTask::Instance().count > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    AppConfig::Instance().mainWindow = nullptr;
    server_.reset();
  }

  // Starts a task of kind for item and waits for its final state.
  Outcome Run(int kind, const FileItem& item) {
    CAsyncTask& engine = CAsyncTask::Instance();
    Task* task = engine.CreateTask(kind, item);
    EXPECT_TRUE(engine.Start(task));
    // Blocks until the window has recorded a final state for this path; a refused Start is only
    // reported, not acted on.
    return window_.WaitFinal(item.filePath);
  }

  static FileItem PdfItem(const std::string& folder, const std::string& name, int mode,
                          int format) {
    FileItem item;
    item.fileName = name;
    item.filePath = folder + "/" + name;
    item.docType = mode;
    item.formatId = format;
    // The source must exist on disk, so it is written before the item is returned.
    WriteFile(item.filePath);
    return item;
  }

  std::unique_ptr<ScriptedServer> server_;
  std::shared_ptr<FakeServerProcess> process_;
  RecordingWindow window_;
};

inline protocol::StatusResponse Status(int errorCode, int jobStatus, int progress) {
  protocol::StatusResponse status;
  status.errorCode = errorCode;
  status.jobStatus = jobStatus;
  status.Progress = progress;
  return status;
}

}  // namespace texavo::test
