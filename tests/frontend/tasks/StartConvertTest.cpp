// The conversion driver against the scripted server.
#include <atomic>
#include <filesystem>

#include "platform/ExclusiveLock.h"

#include "EngineFixture.h"

namespace texavo::test {
namespace {

using StartConvertTest = EngineTest;

struct StatusCase {
  const char* name;
  int mode;
  std::vector<protocol::StatusResponse> statuses;
  int state;
  int errorCode;
  std::vector<int> progress;  // WM_TASK_PROGRESS values seen
  int restarts;               // server kills
};

// In every case the window first sees progress 1, and a status whose second field is 1 adds its
// third field (Status(301, 1, 40) adds 40), while statuses with 2 add nothing, which is why "10
// goes on" never reports 50. Codes 7, 12, 8 and 3 fail with one server kill and code 1 cancels
// without one. A final 0 is success only at 100, except for image extraction, which also accepts
// 80.
TEST_F(StartConvertTest, StatusSequencesEndInTheirStates) {
  const std::string dir = NewFolder("convert-status");
  // Without this folder the extraction case would end in TaskNoImages instead of succeeding, as
  // ExtractionWithoutOutputFolderHasNoImages shows.
  std::filesystem::create_directory(dir + "/a");  // the image folder for mode 106
  const StatusCase cases[] = {
      {"progress then success",
       kModeWord,
       {Status(301, 1, 40), Status(0, 2, 100)},
       TaskSucceeded,
       0,
       {1, 40},
       0},
      {"disk full", kModeWord, {Status(7, 2, 0)}, TaskDiskFull, 7, {1}, 1},
      {"other failure", kModeWord, {Status(12, 2, 0)}, TaskFailed, 12, {1}, 1},
      {"page range rejected", kModeWord, {Status(8, 2, 0)}, TaskFailed, 8, {1}, 1},
      {"10 goes on",
       kModeWord,
       {Status(10, 2, 50), Status(10, 2, 50), Status(0, 2, 100)},
       TaskSucceeded,
       0,
       {1},
       0},
      {"server cancelled", kModeWord, {Status(1, 2, 0)}, TaskCancelled, 0, {1}, 0},
      {"images to pdf failed", kModeWord, {Status(3, 2, 0)}, TaskFailed, 3, {1}, 1},
      {"server restarted",
       kModeWord,
       {Status(301, 1, 5), Status(0, -1, 0)},
       TaskFailed,
       0,
       {1, 5},
       0},
      {"extract 80 is done", kModeExtractImages, {Status(0, 2, 80)}, TaskSucceeded, 0, {1}, 0},
      {"ended below threshold", kModeWord, {Status(0, 2, 80)}, TaskFailed, 0, {1}, 0},
      {"301 ended below threshold", kModeWord, {Status(301, 2, 30)}, TaskFailed, 301, {1}, 0},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    Script script;
    script.statuses.assign(c.statuses.begin(), c.statuses.end());
    server_->SetScript(script);
    // The kill counter keeps counting across cases, so it is reset here to count this run only.
    process_->terminated = 0;
    // Extraction takes only an image format, so it gets PNG and every other case asks for DOCX.
    const int format = c.mode == kModeExtractImages ? kFormatPng : kFormatDocx;
    const FileItem item = PdfItem(dir, "a.pdf", c.mode, format);
    const Outcome outcome = Run(kTaskConvert, item);
    EXPECT_EQ(outcome.state, c.state);
    EXPECT_EQ(outcome.errorCode, c.errorCode);
    std::vector<int> progress;
    // SeenFor hands over and clears the records for the path, so the next case starts from an
    // empty list.
    for (const Seen& seen : window_.SeenFor(item.filePath)) {
      if (seen.message == WM_TASK_PROGRESS) progress.push_back(seen.progress);
    }
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(process_->terminated, c.restarts);
    // Exactly one request per case: neither a failure code nor a repeated 10 makes the driver send
    // the job again.
    EXPECT_EQ(server_->ConvertRequests().size(), 1u);
  }
}

// Each mode and format pair must reach the server as its own codes. For example, images as GIF
// send docType 4, imageConversionType 1 and imageType 5, while Word to RTF sends docType 0 with
// both image codes 0.
TEST_F(StartConvertTest, RequestCarriesTheTaskAndTheServerCodes) {
  const std::string dir = NewFolder("convert-request");
  struct Case {
    int mode;
    int format;
    int docType;
    int imageConversionType;
    int imageType;
  };
  const Case cases[] = {
      {kModeWord, kFormatDocx, 1, 0, 0},       {kModeWord, kFormatRtf, 0, 0, 0},
      {kModeExcel, kFormatXlsx, 5, 0, 0},      {kModeExcel, kFormatXml, 6, 0, 0},
      {kModePowerPoint, kFormatPptx, 8, 0, 0}, {kModeImages, kFormatJpeg, 4, 1, 2},
      {kModeImages, kFormatGif, 4, 1, 5},      {kModeExtractImages, kFormatPng, 4, 0, 3}};
  Script script;
  script.statuses = {Status(0, 2, 100)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    server_->SetScript(script);
    // The non-ASCII name with a space checks that the path reaches the request byte for byte.
    FileItem item = PdfItem(dir, "ä b.pdf", c.mode, c.format);
    item.passWord = "pässwort";
    item.convertRange = "2-3";
    // Creating the folder named after the source again in later passes is harmless, since
    // create_directory returns false for an existing folder instead of throwing.
    std::filesystem::create_directory(dir + "/ä b");
    Run(kTaskConvert, item);
    const auto requests = server_->ConvertRequests();
    ASSERT_EQ(requests.size(), 1u);
    const protocol::ConversionRequest& r = requests[0];
    EXPECT_EQ(r.filePath, item.filePath);
    EXPECT_EQ(r.passWord, "pässwort");
    EXPECT_EQ(r.convertRange, "2-3");
    // The output goes to the source's own folder, sent with a trailing slash.
    EXPECT_EQ(r.outPath, dir + "/");
    EXPECT_EQ(r.docType, c.docType);
    EXPECT_EQ(r.imageConversionType, c.imageConversionType);
    EXPECT_EQ(r.imageType, c.imageType);
    // Only images-to-PDF sets bConvertToPDF and the joined list, so these modes send false and an
    // empty list.
    EXPECT_FALSE(r.bConvertToPDF);
    EXPECT_EQ(r.filepaths, "");
  }
}

// Images-to-PDF names its output after the first image (p1.png gives p1.pdf) and sends docType 11
// with every path joined by "|".
TEST_F(StartConvertTest, ImagesToPdfSendsEveryImageAndStopsAtAMissingOne) {
  const std::string dir = NewFolder("convert-img2pdf");
  FileItem item;
  item.fileName = "p1.png";
  item.filePath = dir + "/p1.png";
  item.docType = kModeImagesToPdf;
  item.formatId = kFormatPdf;
  item.filePaths = {dir + "/p1.png", dir + "/p2.jpg"};
  for (const std::string& path : item.filePaths) WriteFile(path, "img");
  Script script;
  script.statuses = {Status(0, 2, 100)};
  server_->SetScript(script);
  Outcome outcome = Run(kTaskConvert, item);
  EXPECT_EQ(outcome.state, TaskSucceeded);
  EXPECT_EQ(outcome.outputPath, dir + "/p1.pdf");
  auto requests = server_->ConvertRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].docType, 11);
  EXPECT_TRUE(requests[0].bConvertToPDF);
  EXPECT_EQ(requests[0].filepaths, dir + "/p1.png|" + dir + "/p2.jpg");

  // The same item run again after its second image is deleted must stop before any request and
  // report the missing file by its bare name.
  server_->SetScript(script);
  std::filesystem::remove(dir + "/p2.jpg");
  outcome = Run(kTaskConvert, item);
  EXPECT_EQ(outcome.state, TaskFileMissing);
  EXPECT_EQ(outcome.missingName, "p2.jpg");
  EXPECT_EQ(server_->ConvertCalls(), 0);
}

// An earlier a.docx holds the plain name, so the job becomes a(1). The source is copied to
// a(1).pdf, the server gets the copy, and the copy is deleted after both a success and a code 12
// failure, while a.pdf stays.
TEST_F(StartConvertTest, NumberedCopyIsSentAndRemovedWhateverTheOutcome) {
  const std::string dir = NewFolder("convert-copy");
  for (const auto& status : {Status(0, 2, 100), Status(12, 2, 0)}) {
    Script script;
    script.statuses = {status};
    // With no output written, the earlier a.docx stays the only one, so each pass again needs the
    // numbered name.
    script.writesOutput = false;
    server_->SetScript(script);
    const FileItem item = PdfItem(dir, "a.pdf", kModeWord, kFormatDocx);
    WriteFile(dir + "/a.docx", "earlier output");
    const Outcome outcome = Run(kTaskConvert, item);
    EXPECT_EQ(outcome.outputPath, dir + "/a(1).docx");
    const auto requests = server_->ConvertRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filePath, dir + "/a(1).pdf");
    EXPECT_FALSE(Exists(dir + "/a(1).pdf"));
    EXPECT_TRUE(Exists(dir + "/a.pdf"));
  }
}

// With a.docx and a(1) through a(1000).docx all taken, no name is left, and the run fails with
// kErrorNoOutputName before any request.
TEST_F(StartConvertTest, NoFreeOutputNameFailsWithoutSendingOrTouchingFiles) {
  const std::string dir = NewFolder("convert-full");
  const FileItem item = PdfItem(dir, "a.pdf", kModeWord, kFormatDocx);
  WriteFile(dir + "/a.docx", "keep");
  for (int n = 1; n <= 1000; ++n) WriteFile(dir + "/a(" + std::to_string(n) + ").docx", "keep");
  server_->SetScript({});
  const Outcome outcome = Run(kTaskConvert, item);
  EXPECT_EQ(outcome.state, TaskFailed);
  EXPECT_EQ(outcome.errorCode, kErrorNoOutputName);
  EXPECT_EQ(server_->ConvertCalls(), 0);
  // The 1002 entries are a.pdf, a.docx and the thousand numbered files, so nothing was added (no
  // numbered copy of the source) and nothing removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1002);
}

// An extraction pass that ends at 0 makes the task ask the window for a password, and the whole
// pass is then sent again with the answer.
TEST_F(StartConvertTest, ExtractionAsksForAPasswordAndRepeatsThePass) {
  const std::string dir = NewFolder("convert-password");
  std::filesystem::create_directory(dir + "/locked");
  Script script;
  script.statuses = {Status(0, 2, 0), Status(0, 2, 100)};
  server_->SetScript(script);
  window_.passwords = {"geheim-ü"};
  // 600000 KB is above the 512000 KB limit used in MemoryCheckRestartsOnlyALargeServer, so each of
  // the two passes ends in one kill, giving 2.
  process_->workingSetKB = 600000;  // each pass checks the server's memory
  const FileItem item = PdfItem(dir, "locked.pdf", kModeExtractImages, kFormatPng);
  Outcome outcome = Run(kTaskConvert, item);
  EXPECT_EQ(outcome.state, TaskSucceeded);
  auto requests = server_->ConvertRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].passWord, "");
  EXPECT_EQ(requests[1].passWord, "geheim-ü");
  EXPECT_EQ(process_->terminated, 2);

  // Declined: TaskPasswordRefused, no second request.
  server_->SetScript(script);
  // With an empty list Send answers with an empty password, which counts as declining.
  window_.passwords = {};
  outcome = Run(kTaskConvert, item);
  EXPECT_EQ(outcome.state, TaskPasswordRefused);
  EXPECT_EQ(server_->ConvertRequests().size(), 1u);
}

// The server reports 100 but writes nothing, so no folder named after plain.pdf exists, and the
// extraction ends as having no images rather than as a failure.
TEST_F(StartConvertTest, ExtractionWithoutOutputFolderHasNoImages) {
  const std::string dir = NewFolder("convert-noimages");
  Script script;
  script.statuses = {Status(0, 2, 100)};
  script.writesOutput = false;
  server_->SetScript(script);
  const Outcome outcome =
      Run(kTaskConvert, PdfItem(dir, "plain.pdf", kModeExtractImages, kFormatPng));
  EXPECT_EQ(outcome.state, TaskNoImages);
}

TEST_F(StartConvertTest, MemoryCheckRestartsOnlyALargeServer) {
  const std::string dir = NewFolder("convert-memory");
  // Only a working set above 512000 KB restarts the server after a job: 600000 gives one
  // termination, 400000 gives none.
  for (const long kb : {600000L, 400000L}) {
    SCOPED_TRACE(kb);
    Script script;
    script.statuses = {Status(0, 2, 100)};
    server_->SetScript(script);
    process_->terminated = 0;
    process_->workingSetKB = kb;
    const Outcome outcome = Run(kTaskConvert, PdfItem(dir, "a.pdf", kModeWord, kFormatDocx));
    EXPECT_EQ(outcome.state, TaskSucceeded);
    EXPECT_EQ(process_->terminated, kb > 512000 ? 1 : 0);
    // Removing the output keeps the next pass on the plain name a.docx instead of a(1).docx.
    std::filesystem::remove(dir + "/a.docx");
  }
}

// Each of the three refused requests is followed by a termination, and then the task gives up with
// TaskServiceDown.
TEST_F(StartConvertTest, RefusedJobEndsServiceDownAfterThreeAttemptsWithRestarts) {
  const std::string dir = NewFolder("convert-down");
  Script script;
  script.refuseConvert = true;
  server_->SetScript(script);
  const Outcome outcome = Run(kTaskConvert, PdfItem(dir, "a.pdf", kModeWord, kFormatDocx));
  EXPECT_EQ(outcome.state, TaskServiceDown);
  EXPECT_EQ(server_->ConvertCalls(), 3);
  EXPECT_EQ(process_->terminated, 3);
}

TEST_F(StartConvertTest, NoServerAtAllEndsServiceDown) {
  const std::string dir = NewFolder("convert-noserver");
  // With no process found and nothing listening on the port, there is nothing to terminate, yet
  // the task still ends as service down.
  process_->present = false;
  CSoapFunc::SetPort(ClosedPort());
  const Outcome outcome = Run(kTaskConvert, PdfItem(dir, "a.pdf", kModeWord, kFormatDocx));
  EXPECT_EQ(outcome.state, TaskServiceDown);
  EXPECT_EQ(process_->terminated, 0);
}

// A cancel reaches the server by ending it, and what the job wrote under its
// final name goes.
TEST_F(StartConvertTest, CancelDuringPollingEndsTheServersJobAndItsOutput) {
  const std::string dir = NewFolder("convert-cancel");
  Script script;
  script.statuses = {Status(301, 1, 10)};
  server_->SetScript(script);
  const FileItem item = PdfItem(dir, "a.pdf", kModeWord, kFormatDocx);
  // The hook runs inside Send, so the cancel arrives while the job is being polled at progress 10.
  window_.onSend = [&](unsigned message, Task* task) {
    if (message == WM_TASK_PROGRESS && task->progress == 10) {
      CAsyncTask::Instance().Cancel(item.filePath);
    }
  };
  EXPECT_EQ(Run(kTaskConvert, item).state, TaskCancelled);
  EXPECT_EQ(process_->terminated, 1);
  EXPECT_FALSE(Exists(dir + "/a.docx"));  // the scripted server wrote it at the start
}

// The scripted server reports a running job that no client waits for. The driver terminates the
// server once to clear it, then sends its own job, which succeeds.
TEST_F(StartConvertTest, AJobNobodyWaitsForIsEndedBeforeOursIsSent) {
  const std::string dir = NewFolder("convert-orphan");
  Script script;
  script.orphanedJob = true;
  script.statuses = {Status(0, 2, 100)};
  server_->SetScript(script);
  EXPECT_EQ(Run(kTaskConvert, PdfItem(dir, "a.pdf", kModeWord, kFormatDocx)).state, TaskSucceeded);
  EXPECT_EQ(process_->terminated, 1);
}

TEST_F(StartConvertTest, SuccessWithoutAnOutputOnDiskIsAFailure) {
  const std::string dir = NewFolder("convert-nooutput");
  // For Word the missing a.docx, and for images an empty folder, each turn a reported 100 into
  // kErrorNoOutput.
  for (const int mode : {kModeWord, kModeImages}) {
    Script script;
    script.statuses = {Status(0, 2, 100)};
    script.writesOutput = false;
    server_->SetScript(script);
    const int format = mode == kModeWord ? kFormatDocx : kFormatPng;
    if (mode == kModeImages) std::filesystem::create_directory(dir + "/a");  // but empty
    const Outcome outcome = Run(kTaskConvert, PdfItem(dir, "a.pdf", mode, format));
    EXPECT_EQ(outcome.state, TaskFailed) << mode;
    EXPECT_EQ(outcome.errorCode, kErrorNoOutput) << mode;
  }
}

// Two sources of the same name into one folder in one run get two outputs,
// image folders too (which are otherwise used again).
TEST_F(StartConvertTest, SameNamedSourcesOfOneRunGetSeparateOutputs) {
  const std::string dir = NewFolder("convert-batch");
  // Both sources of a pass share one output folder, separate per mode, so they compete for the
  // same name.
  const std::string out = NewFolder("convert-batch-out") + "/";
  for (const int mode : {kModeImages, kModeWord}) {
    SCOPED_TRACE(mode);
    Script script;
    script.statuses = {Status(0, 2, 100)};
    server_->SetScript(script);
    const int format = mode == kModeWord ? kFormatDocx : kFormatPng;
    std::filesystem::create_directories(dir + "/one");
    std::filesystem::create_directories(dir + "/two");
    FileItem first = PdfItem(dir + "/one", "x.pdf", mode, format);
    FileItem second = PdfItem(dir + "/two", "x.pdf", mode, format);
    first.outPath = second.outPath = out + std::to_string(mode) + "/";
    CAsyncTask& engine = CAsyncTask::Instance();
    // A slow first job keeps the run going while the second is named.
    ASSERT_TRUE(engine.Start(engine.CreateTask(kTaskConvert, first)));
    ASSERT_TRUE(engine.Start(engine.CreateTask(kTaskConvert, second)));
    // Start returns at once, so each final state is awaited by its source path.
    const Outcome a = window_.WaitFinal(first.filePath);
    const Outcome b = window_.WaitFinal(second.filePath);
    // Image modes produce a folder with no extension, so the expected names are x and x(1) for
    // images, and x.docx and x(1).docx for Word.
    const std::string extension = mode == kModeWord ? ".docx" : "";
    EXPECT_EQ(a.outputPath, first.outPath + "x" + extension);
    EXPECT_EQ(b.outputPath, first.outPath + "x(1)" + extension);
    EXPECT_EQ(b.state, TaskSucceeded);
    // The numbered copy made for the second source is gone once its job ends.
    EXPECT_FALSE(Exists(dir + "/two/x(1).pdf"));
  }
}

TEST_F(StartConvertTest, ImagesThatCannotBeSentAreNamed) {
  const std::string dir = NewFolder("convert-badimages");
  server_->SetScript({});
  // The second path holds "|", the character that separates paths in the request, so the task
  // fails with kErrorImageNameSeparator before sending.
  FileItem item = PdfItem(dir, "p1.jpg", kModeImagesToPdf, kFormatPdf);
  const std::string piped = dir + "/a|b.jpg";
  WriteFile(piped);
  item.filePaths = {item.filePath, piped};
  const Outcome outcome = Run(kTaskConvert, item);
  EXPECT_EQ(outcome.state, TaskFailed);
  EXPECT_EQ(outcome.errorCode, kErrorImageNameSeparator);
  EXPECT_EQ(server_->ConvertCalls(), 0);
}

// Front ends take turns for the server's single job slot: a conversion waits
// (and says so) while another holds the turn, and cancelling ends the wait.
TEST_F(StartConvertTest, AConversionWaitsForTheTurnOfAnotherFrontEnd) {
  const std::string dir = NewFolder("convert-turn");
  Script script;
  script.statuses = {Status(0, 2, 100)};
  server_->SetScript(script);
  // Holding kConversionTurnLock here plays the other front end, so the job must wait until this
  // handle is released.
  auto held = platform::ExclusiveLock::TryAcquire(kConversionTurnLock);
  ASSERT_TRUE(held);
  std::atomic<bool> announced{false};
  window_.onSend = [&](unsigned message, Task* task) {
    if (message == WM_TASK_PROGRESS && task->waiting) announced = true;
  };
  const FileItem item = PdfItem(dir, "a.pdf", kModeWord, kFormatDocx);
  CAsyncTask& engine = CAsyncTask::Instance();
  ASSERT_TRUE(engine.Start(engine.CreateTask(kTaskConvert, item)));
  // Polls for the waiting notice for up to about 10 seconds (1000 rounds of 10 ms).
  for (int i = 0; i < 1000 && !announced; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(announced);
  EXPECT_EQ(server_->ConvertCalls(), 0);
  // Releasing the lock gives the waiting job its turn, and it finishes.
  held.reset();
  EXPECT_EQ(window_.WaitFinal(item.filePath).state, TaskSucceeded);

  // The lock is taken again and held to the end, so the second job can leave its wait only through
  // the cancel.
  held = platform::ExclusiveLock::TryAcquire(kConversionTurnLock);
  const FileItem other = PdfItem(dir, "b.pdf", kModeWord, kFormatDocx);
  window_.onSend = [&](unsigned message, Task* task) {
    if (message == WM_TASK_PROGRESS && task->waiting) engine.Cancel(other.filePath);
  };
  EXPECT_EQ(Run(kTaskConvert, other).state, TaskCancelled);
}

TEST_F(StartConvertTest, ServerThatStopsAnsweringEndsTheJobOnlyWithASilenceLimit) {
  const std::string dir = NewFolder("convert-silent");
  Script script;
  script.statuses = {Status(301, 1, 20)};
  server_->SetScript(script);
  // The timing is copied, changed and set back, so only the silence limit differs, and 100 ms
  // keeps the test short.
  SolidTiming timing = CAsyncTask::Instance().Timing();
  timing.silentLimitMs = 100;
  CAsyncTask::Instance().SetTiming(timing);
  const FileItem item = PdfItem(dir, "a.pdf", kModeWord, kFormatDocx);
  window_.onSend = [&](unsigned message, Task* task) {
    // Closing the port after progress 20 leaves the job with no answers, and the silence limit
    // turns that into kErrorServerSilent.
    if (message == WM_TASK_PROGRESS && task->progress == 20) CSoapFunc::SetPort(ClosedPort());
  };
  const Outcome outcome = Run(kTaskConvert, item);
  EXPECT_EQ(outcome.state, TaskFailed);
  EXPECT_EQ(outcome.errorCode, kErrorServerSilent);
}

TEST_F(StartConvertTest, UndecodableStatusIsPolledAgain) {
  const std::string dir = NewFolder("convert-garbage");
  Script script;
  script.rawStatus = "!!!";
  server_->SetScript(script);
  const FileItem item = PdfItem(dir, "a.pdf", kModeWord, kFormatDocx);
  window_.onSend = [&](unsigned message, Task*) {
    // Let a few unreadable answers pass, then give a real one.
    if (message == WM_TASK_PROGRESS) {
      // Each progress notice starts a detached thread that swaps in a script ending at 100 after
      // 50 ms, so some undecodable polls happen first.
      std::thread([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Script next;
        next.statuses = {Status(0, 2, 100)};
        server_->SetScript(next);
      }).detach();
    }
  };
  EXPECT_EQ(Run(kTaskConvert, item).state, TaskSucceeded);
}

TEST_F(StartConvertTest, MissingSourceEndsAtOnce) {
  const std::string dir = NewFolder("convert-missing");
  FileItem item = PdfItem(dir, "gone.pdf", kModeWord, kFormatDocx);
  // The source is deleted after PdfItem writes it, so the task fails with the file's name before
  // contacting the server.
  std::filesystem::remove(item.filePath);
  server_->SetScript({});
  const Outcome outcome = Run(kTaskConvert, item);
  EXPECT_EQ(outcome.state, TaskFileMissing);
  EXPECT_EQ(outcome.missingName, "gone.pdf");
  EXPECT_EQ(server_->ConvertCalls(), 0);
}

}  // namespace
}  // namespace texavo::test
