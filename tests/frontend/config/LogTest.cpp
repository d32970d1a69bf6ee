/*
 * Checks the log: the format of a line on stderr, how an over-long text is cut on a character
 * boundary and marked, how an empty log.dll in the program folder moves every thread's lines into
 * a log file under the data root, and how RunOnUi hands a callable to the main window or drops it
 * when there is none.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "config/AppConfig.h"
#include "config/Log.h"
#include "support/IsolatedEnvironment.h"

namespace fs = std::filesystem;

namespace {

class LogTest : public texavo::testing::IsolatedEnvironment {
 protected:
  void SetUp() override {
    IsolatedEnvironment::SetUp();
    logSwitch_ = fs::path(texavo::AppConfig::Instance().ProgramFolder()) / "log.dll";
    // The switch file is removed before and after each test, so every test starts with output
    // going to stderr.
    fs::remove(logSwitch_);
  }
  void TearDown() override {
    fs::remove(logSwitch_);
    IsolatedEnvironment::TearDown();
  }
  fs::path logSwitch_;
};

TEST_F(LogTest, WithoutTheSwitchFileALineGoesToStderr) {
  ::testing::internal::CaptureStderr();
  texavo::LogLine(texavo::kLogInfo, "Texavo", "/src/frontend/texavo.cpp", 42, "wWinMain",
                  "CmdLine:%s", "/type:101");
  // On stderr the line holds the formatted text, the function, the file's base name and the line
  // number; the directory is dropped and neither the level nor the "Texavo" tag appears.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "CmdLine:/type:101 wWinMain texavo.cpp:42\n");
}

// An over-long text keeps its start up to the buffer, cut on a character
// boundary, and says how long it was; the rest of the line is still written.
TEST_F(LogTest, AnOverLongTextIsCutAndMarked) {
  std::string accents;
  for (int i = 0; i < 7000; ++i) accents += "\xC3\xA9";  // two bytes each
  const struct {
    std::string text;
    size_t unitBytes;
  } cases[] = {{std::string(20000, 'x'), 1}, {accents, 2}};
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    TEXAVO_LOG(texavo::kLogError, "ui", "CAsyncTask::Run", "%s", c.text.c_str());
    const std::string out = ::testing::internal::GetCapturedStderr();
    // The marker reports the length of the whole text, 20000 or 14000, not the length kept.
    const std::string marker = " [... cut, " + std::to_string(c.text.size()) + " bytes in all]";
    const size_t at = out.find(marker);
    ASSERT_NE(at, std::string::npos) << out.substr(0, 80);
    // The kept text plus the marker must end before 10240 bytes, and the cut must come after 10000
    // bytes, so nearly the whole buffer is used.
    EXPECT_LT(at + marker.size(), 10240u);
    EXPECT_GT(at, 10000u);
    EXPECT_EQ(at % c.unitBytes, 0u);  // no character split in half
    // The line starts with the text itself, byte for byte, up to the cut.
    EXPECT_EQ(out.compare(0, at, c.text, 0, at), 0);
    EXPECT_NE(out.find(" CAsyncTask::Run LogTest.cpp:"), std::string::npos);
    EXPECT_EQ(out.back(), '\n');
  }
}

TEST_F(LogTest, WithTheSwitchFileLinesGoToTheLogFileFromEveryThread) {
  // An empty switch file is enough to turn file logging on.
  WriteFile(logSwitch_, "");
  ::testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i)
        TEXAVO_LOG(texavo::kLogInfo, "ui", "Worker", "thread %d line %d", t, i);
    });
  for (auto& thread : threads) thread.join();
  // With the switch present, nothing at all goes to stderr.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  const std::string log =
      ReadFile(root_ / "data" / "Lumra Software" / "LumraTexavo" / "Log" / "Texavo.log");
  // All 4 × 50 lines must appear, each with its tag, function and file; their order is not checked
  // because the threads interleave.
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 50; ++i) {
      const std::string line = "[ui] thread " + std::to_string(t) + " line " + std::to_string(i) +
                               " Worker LogTest.cpp:";
      EXPECT_NE(log.find(line), std::string::npos) << line;
    }
  // Unlike the stderr line, the file line carries the level.
  EXPECT_NE(log.find("[info]"), std::string::npos);
}

class RecordingWindow : public texavo::MainWindowLink {
 public:
  // Runs the std::function whose address arrives in wParam, so the callable RunOnUi sends runs
  // before Send returns; every other message is only recorded.
  intptr_t Send(unsigned message, uintptr_t wParam, intptr_t) override {
    messages.push_back(message);
    if (message == texavo::WM_RUN_ON_UI)
      (*reinterpret_cast<const std::function<void()>*>(wParam))();
    return 0;
  }
  void Post(unsigned message, uintptr_t, intptr_t) override { messages.push_back(message); }
  std::vector<unsigned> messages;
};

TEST_F(LogTest, RunOnUiSendsTheCallableToTheMainWindow) {
  texavo::AppConfig& config = texavo::AppConfig::Instance();
  int runs = 0;
  ::testing::internal::CaptureStderr();
  texavo::RunOnUi([&] { ++runs; });
  // With no main window, RunOnUi logs and drops the callable without running it.
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no main window"), std::string::npos);
  EXPECT_EQ(runs, 0);

  RecordingWindow window;
  config.mainWindow = &window;
  texavo::RunOnUi([&] { ++runs; });
  // Reset before the checks, so the pointer to this local window never outlives the test in the
  // shared instance.
  config.mainWindow = nullptr;
  EXPECT_EQ(runs, 1);
  // Exactly one message was sent and none posted, and the callable ran once through it.
  EXPECT_EQ(window.messages, std::vector<unsigned>{1030u});
}

}  // namespace
