// The page count against the scripted server.
#include "EngineFixture.h"
#include "protocol/Base64.h"

namespace texavo::test {
namespace {

using PageCountTest = EngineTest;

// Any nonzero code gets an error message and zero gets an empty one.
protocol::PageCountResponse Answer(int errorCode, int countPage = 0) {
  protocol::PageCountResponse answer;
  answer.errorCode = errorCode;
  answer.countPage = countPage;
  answer.errorMsg = errorCode ? "cannot be opened" : "";
  return answer;
}

TEST_F(PageCountTest, AnswersEndInTheirStates) {
  const std::string dir = NewFolder("count-answers");
  struct Case {
    int errorCode;
    int state;
    int pageTotal;
  };
  // Code 2 ends as a bad file and any other nonzero code as a failure; every result other than
  // success leaves pageTotal at -1.
  const Case cases[] = {{0, TaskSucceeded, 12},
                        {2, TaskBadFile, -1},
                        {3, TaskFailed, -1},
                        {7, TaskFailed, -1}};  // unknown code: a failure
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errorCode);
    Script script;
    // SetScript also clears the recorded requests, so each case sees exactly its own single
    // request.
    script.pageCounts = {Answer(c.errorCode, c.errorCode ? 0 : 12)};
    server_->SetScript(script);
    const FileItem item = PdfItem(dir, "doc.pdf", kModeWord, kFormatDocx);
    const Outcome outcome = Run(kTaskPageCount, item);
    EXPECT_EQ(outcome.state, c.state);
    EXPECT_EQ(outcome.pageTotal, c.pageTotal);
    const auto requests = server_->PageCountRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filePath, item.filePath);
    EXPECT_EQ(requests[0].passWord, "");
  }
}

TEST_F(PageCountTest, ProtectedFileAsksUntilTheUserDeclines) {
  const std::string dir = NewFolder("count-password");
  const FileItem item = PdfItem(dir, "locked.pdf", kModeWord, kFormatDocx);

  Script script;
  // Code 1 asks for a password. The first request goes without one, then one more follows per
  // password the window gives, so three answers need two passwords.
  script.pageCounts = {Answer(1), Answer(1), Answer(0, 4)};
  server_->SetScript(script);
  window_.passwords = {"wrong", "ключ"};
  Outcome outcome = Run(kTaskPageCount, item);
  EXPECT_EQ(outcome.state, TaskSucceeded);
  EXPECT_EQ(outcome.pageTotal, 4);
  auto requests = server_->PageCountRequests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].passWord, "wrong");
  // A non-ASCII password must reach the server unchanged.
  EXPECT_EQ(requests[2].passWord, "ключ");

  script.pageCounts = {Answer(1)};
  server_->SetScript(script);
  // With no passwords to give, the window declines, and the task ends as refused after its single
  // request.
  window_.passwords = {};
  outcome = Run(kTaskPageCount, item);
  EXPECT_EQ(outcome.state, TaskPasswordRefused);
  EXPECT_EQ(server_->PageCountRequests().size(), 1u);
}

TEST_F(PageCountTest, SilentServerIsReportedStartingUntilCancelled) {
  const std::string dir = NewFolder("count-silent");
  // Nothing listens on this port, so every call fails and the task keeps reporting the service as
  // starting.
  CSoapFunc::SetPort(ClosedPort());
  const FileItem item = PdfItem(dir, "doc.pdf", kModeWord, kFormatDocx);
  int starting = 0;
  window_.onSend = [&](unsigned, Task* task) {
    // Cancelling on the third starting report ends the retries; the count shows the task kept
    // trying until then.
    if (task->state == TaskServiceStarting && ++starting == 3) task->cancelled = 1;
  };
  EXPECT_EQ(Run(kTaskPageCount, item).state, TaskCancelled);
  EXPECT_EQ(starting, 3);
}

TEST_F(PageCountTest, UndecodableAnswerIsABadFile) {
  const std::string dir = NewFolder("count-garbage");
  Script script;
  // The answer is valid base64 of valid JSON, but not an object, so reading the body fails.
  script.rawPageCount = protocol::EncodeBase64("[1, 2]", true);  // JSON, not an object
  server_->SetScript(script);
  EXPECT_EQ(Run(kTaskPageCount, PdfItem(dir, "doc.pdf", kModeWord, kFormatDocx)).state,
            TaskBadFile);
}

}  // namespace
}  // namespace texavo::test
