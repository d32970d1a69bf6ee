// Conversion jobs end to end: startConvert, then getConvertStatus until the
// job ends, on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ServerHarness.h"
#include "protocol/Base64.h"
#include "protocol/Messages.h"
#include "protocol/SoapFunc.h"

using namespace protocol;
namespace fs = std::filesystem;

namespace {

StatusResponse Status() {
  std::string out;
  StatusResponse s{-9, -9, "unset", -9};
  EXPECT_EQ(CSoapFunc::getConvertStatus(&out), 0);
  EXPECT_TRUE(ReadBody(DecodeBase64(out), &s)) << out;
  return s;
}

void Start(const ConversionRequest& request) {
  std::string out = "unset";
  ASSERT_EQ(CSoapFunc::startConvert(EncodeBase64(WriteBody(request), true), &out), 0);
  EXPECT_EQ(out, "");
}

StatusResponse WaitForJobEnd() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  StatusResponse s = Status();
  while (s.jobStatus != 2 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s = Status();
  }
  return s;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class Job : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.StartServing());
    CSoapFunc::SetPort(server.Port());
    out = server.Files() + "/out";
    fs::create_directories(out);
  }
  ConversionRequest Request(const std::string& source, int docType) {
    ConversionRequest r;
    r.filePath = source;
    r.outPath = out;
    r.docType = docType;
    return r;
  }
  ServerHarness server;
  std::string out;
};

}  // namespace

TEST_F(Job, PagesRenderIntoASubFolderNamedAfterTheSource) {
  const std::string pdf = server.Files() + "/my report .pdf";
  WritePdf(pdf, 3);
  ConversionRequest r = Request(pdf, 4);
  r.imageConversionType = 1;
  r.imageType = 3;
  Start(r);
  const StatusResponse early = Status();
  EXPECT_TRUE(early.jobStatus == 0 || early.jobStatus == 1 || early.jobStatus == 2);
  if (early.jobStatus != 2) {
    EXPECT_EQ(early.errorCode, 301);
  }

  const StatusResponse done = WaitForJobEnd();
  EXPECT_EQ(done.jobStatus, 2);
  EXPECT_EQ(done.errorCode, 0);
  EXPECT_EQ(done.Progress, 100);
  // Blanks before the extension are dropped from the folder name.
  const auto pages = FilesIn(out + "/my report");
  EXPECT_EQ(pages.size(), 3u);
  for (const auto& name : pages) EXPECT_EQ(fs::path(name).extension(), ".png") << name;
}

TEST_F(Job, ARangeBeyondTheLastPageEndsWith8AndNoOutput) {
  const std::string pdf = server.Files() + "/short.pdf";
  WritePdf(pdf, 2);
  for (const char* range : {"1-3", "x", "0"}) {
    ConversionRequest r = Request(pdf, 4);
    r.imageConversionType = 1;
    r.imageType = 3;
    r.convertRange = range;
    Start(r);
    const StatusResponse done = WaitForJobEnd();
    EXPECT_EQ(done.jobStatus, 2) << range;
    EXPECT_EQ(done.errorCode, 8) << range;
    EXPECT_FALSE(fs::exists(out + "/short")) << range;
  }
  ConversionRequest r = Request(pdf, 4);
  r.imageConversionType = 1;
  r.imageType = 3;
  r.convertRange = "2";
  Start(r);
  EXPECT_EQ(WaitForJobEnd().errorCode, 0);
  EXPECT_EQ(FilesIn(out + "/short").size(), 1u);
}

TEST_F(Job, TextOfEveryPageGoesIntoTheOutputFolder) {
  const std::string pdf = server.Files() + "/\xe6\x96\x87\xe6\x9c\xac.pdf";
  WritePdf(pdf, 2);
  Start(Request(pdf, 2));
  const StatusResponse done = WaitForJobEnd();
  EXPECT_EQ(done.errorCode, 0);
  const auto files = FilesIn(out);
  ASSERT_EQ(files.size(), 1u);
  const std::string text = ReadFile(out + "/" + files[0]);
  EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Page 2"), std::string::npos) << text;
}

TEST_F(Job, ImagesBecomeOnePdfAndItsImagesCanBeExtracted) {
  if (!server.HasToolKit()) GTEST_SKIP() << "libMarrowKit.so is not built";
  const std::string a = server.Files() + "/a.bmp";
  const std::string b = server.Files() + "/b.bmp";
  WriteBmp(a, 40, 30);
  WriteBmp(b, 20, 50);
  ConversionRequest r = Request(server.Files() + "/album.bmp", 11);
  r.filepaths = a + "|" + b;
  r.bConvertToPDF = true;
  r.convertRange = "99";  // not looked at for images to PDF
  Start(r);
  const StatusResponse done = WaitForJobEnd();
  EXPECT_EQ(done.errorCode, 0);
  EXPECT_EQ(done.Progress, 100);
  const std::string pdf = out + "/album.pdf";
  ASSERT_TRUE(fs::exists(pdf));

  ConversionRequest extract = Request(pdf, 4);
  extract.imageConversionType = 0;
  extract.imageType = 3;
  extract.outPath = server.Files() + "/extracted";
  fs::create_directories(extract.outPath);
  Start(extract);
  EXPECT_EQ(WaitForJobEnd().errorCode, 0);
  EXPECT_EQ(FilesIn(extract.outPath + "/album").size(), 2u);
}

TEST_F(Job, ImagesToPdfFailsWith3WithoutImagesOrAUsableName) {
  if (!server.HasToolKit()) GTEST_SKIP() << "libMarrowKit.so is not built";
  ConversionRequest r = Request(server.Files() + "/noext", 11);
  r.filepaths = server.Files() + "/a.bmp";
  r.bConvertToPDF = true;
  Start(r);
  EXPECT_EQ(WaitForJobEnd().errorCode, 3);
  r.filePath = server.Files() + "/album.png";
  r.filepaths = server.Files() + "/missing.bmp";
  Start(r);
  EXPECT_EQ(WaitForJobEnd().errorCode, 3);
  EXPECT_FALSE(fs::exists(out + "/album.pdf"));
}

// The front end starts the next job as soon as it reads job status 2.
TEST_F(Job, AJobStartedRightAfterTheLastOneEndedIsAccepted) {
  for (int i = 0; i < 15; ++i) {
    const std::string pdf = server.Files() + "/doc" + std::to_string(i) + ".pdf";
    WritePdf(pdf, 1);
    Start(Request(pdf, 2));
    const StatusResponse done = WaitForJobEnd();
    ASSERT_EQ(done.errorCode, 0) << i;
    ASSERT_EQ(FilesIn(out).size(), static_cast<size_t>(i + 1)) << i;
  }
}

TEST_F(Job, SpreadsheetsAndDataFilesAreNamedAfterTheSource) {
  const std::string pdf = server.Files() + "/sales 2023.pdf";
  WritePdf(pdf, 2);
  struct Case {
    int docType;
    const char* outPath;  // without and with a separator at the end
    const char* file;
    const char* starts;
  } cases[] = {{5, "", "sales 2023.xlsx", "PK"},
               {6, "/", "sales 2023.xml", "<?xml"},
               // Without tables the CSV holds the text.
               {7, "", "sales 2023.csv", "\xEF\xBB\xBFPage 1"}};
  for (const Case& c : cases) {
    ConversionRequest r = Request(pdf, c.docType);
    r.outPath = out + c.outPath;
    Start(r);
    const StatusResponse done = WaitForJobEnd();
    EXPECT_EQ(done.errorCode, 0) << c.docType;
    EXPECT_EQ(ReadFile(out + "/" + c.file).rfind(c.starts, 0), 0u) << c.file;
  }
  EXPECT_EQ(FilesIn(out),
            (std::vector<std::string>{"sales 2023.csv", "sales 2023.xlsx", "sales 2023.xml"}));
}

TEST_F(Job, KindsWithoutAConverterEndWithCode2) {
  const std::string pdf = server.Files() + "/doc.pdf";
  WritePdf(pdf, 1);
  for (int docType : {12, -1}) {
    Start(Request(pdf, docType));
    const StatusResponse done = WaitForJobEnd();
    EXPECT_EQ(done.jobStatus, 2) << docType;
    EXPECT_EQ(done.errorCode, 2) << docType;
  }
}

TEST_F(Job, AnUnreadableRequestStartsNothing) {
  for (const std::string body : {"", "not json", "{\"docType\":\"4\"}", "[]"}) {
    std::string answer = "unset";
    ASSERT_EQ(CSoapFunc::startConvert(EncodeBase64(body, true), &answer), 0);
    EXPECT_EQ(answer, "");
  }
  const StatusResponse s = Status();
  EXPECT_EQ(s.jobStatus, -1);
  EXPECT_EQ(s.errorCode, 0);
}

// A source that is a named pipe keeps the job's worker waiting until the test
// writes to it: a job that is reliably still running.
class RunningJob : public Job {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);
    Job::SetUp();
    fifo = server.Files() + "/pipe.pdf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Start(Request(fifo, 2));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Status().jobStatus != 1 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(Status().jobStatus, 1);
  }
  void TearDown() override { Unblock(std::chrono::milliseconds(0)); }
  // Feeds the job's reader. The job reports jobStatus 1 before it opens the
  // pipe, and a writer's non-blocking open fails while no reader is there, so
  // keep trying for a while. The reader may also give up on the pipe (it
  // cannot seek in it) between the open and the write: the write then fails
  // with EPIPE, and its SIGPIPE must not end the test.
  void Unblock(std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + patience;
    for (;;) {
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        (void)!write(fd, "not a pdf", 9);
        close(fd);
        return;
      }
      if (errno != ENXIO || std::chrono::steady_clock::now() >= end) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::string fifo;
};

TEST_F(RunningJob, ASecondStartIsRefusedAndTheFirstGoesOn) {
  const std::string pdf = server.Files() + "/other.pdf";
  WritePdf(pdf, 1);
  Start(Request(pdf, 2));
  const StatusResponse s = Status();
  EXPECT_EQ(s.jobStatus, 1);
  EXPECT_EQ(s.errorCode, 301);
  EXPECT_NE(server.Log().find("a job is running"), std::string::npos);

  Unblock();
  const StatusResponse first = WaitForJobEnd();
  EXPECT_EQ(first.jobStatus, 2);
  EXPECT_NE(first.errorCode, 0);
  EXPECT_TRUE(FilesIn(out).empty());

  // Now the next job is accepted.
  Start(Request(pdf, 2));
  EXPECT_EQ(WaitForJobEnd().errorCode, 0);
  EXPECT_EQ(FilesIn(out).size(), 1u);
}

TEST_F(RunningJob, WithoutTheFrontEndTheServerWaitsBoundedlyForTheJobAndExits1) {
  server.ReleaseFrontEnd();
  // A call ends the service loop's wait in accept, so the watchdog looks now
  // (it may also have looked already and the call finds the server gone).
  std::string ignored;
  CSoapFunc::getConvertStatus(&ignored);
  EXPECT_EQ(server.WaitExit(server.Pid(), 30000), 1);
  EXPECT_NE(server.Log().find("checkTexavo() false exit(1) jobStatus=1\n"), std::string::npos)
      << server.Log();
}

// A damaged file that converts to nothing (status 10) is retried once on a
// repaired working copy made beside it; the copy and its folder go away.
TEST_F(Job, ADamagedSourceIsRetriedOnAWorkingCopyThatIsRemovedAfterwards) {
  if (!server.HasToolKit()) GTEST_SKIP() << "libMarrowKit.so is not built";
  const std::string folder = server.Files() + "/damaged";
  fs::create_directories(folder);
  const std::string pdf = folder + "/broken.pdf";
  WritePdf(pdf, 0);
  std::string bytes = ReadFile(pdf);
  bytes.replace(bytes.rfind("startxref\n") + 10, std::string::npos, "999999\n%%EOF\n");
  std::ofstream(pdf, std::ios::binary | std::ios::trunc) << bytes;

  Start(Request(pdf, 2));
  const StatusResponse done = WaitForJobEnd();
  EXPECT_EQ(done.jobStatus, 2);
  EXPECT_NE(done.errorCode, 0);
  EXPECT_NE(server.Log().find("retrying on a working copy"), std::string::npos) << server.Log();
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"broken.pdf"});
  EXPECT_TRUE(FilesIn(out).empty());
}

// The watchdog's cancel reaches a converting job at its next progress event:
// the job ends (status 2) long before the 10-second limit.
TEST_F(Job, WithoutTheFrontEndARunningConversionIsCancelled) {
  const std::string pdf = server.Files() + "/long.pdf";
  WritePdf(pdf, 1000);
  ConversionRequest r = Request(pdf, 4);
  r.imageConversionType = 1;
  r.imageType = 3;
  Start(r);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  StatusResponse s = Status();
  while (s.Progress == 0 && s.jobStatus != 2 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    s = Status();
  }
  ASSERT_EQ(s.jobStatus, 1) << "the job ended before it could be cancelled";
  server.ReleaseFrontEnd();
  // A call ends the service loop's wait in accept, so the watchdog looks now
  // (it may also have looked already and the call finds the server gone).
  std::string ignored;
  CSoapFunc::getConvertStatus(&ignored);
  EXPECT_EQ(server.WaitExit(server.Pid(), 30000), 1);
  EXPECT_NE(server.Log().find("checkTexavo() false exit(1) jobStatus=2\n"), std::string::npos)
      << server.Log();
  EXPECT_LT(FilesIn(out + "/long").size(), 1000u);
}
