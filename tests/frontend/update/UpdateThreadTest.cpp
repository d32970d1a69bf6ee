// The update check and the installer download against a real HTTPS server;
// the main window is a recorder of the messages the thread sends and posts.
// The test program carries the version 1.0.0.18.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FreePort.h"
#include "HttpsTestServer.h"
#include "config/AppConfig.h"
#include "support/IsolatedEnvironment.h"
#include "update/Installer.h"
#include "update/UpdateThread.h"
#include "utility/Encode.h"

namespace fs = std::filesystem;
using texavo::AppConfig;
using texavo::CUpdateThread;
using texavo::UpdateInfo;

namespace {

// One message the recorder received, sent or posted; withInfo and version are filled only for sent
// messages, from their lParam.
struct Report {
  unsigned message;
  uintptr_t wParam;
  bool withInfo;
  std::string version;  // of the UpdateInfo sent with WM_UPDATE_CHECK
  intptr_t lParam;
};

// Stands in for the main window. The update thread calls Send and Post from its own thread while
// the test reads through the Take methods, so every access to the two lists goes through mutex_.
class RecordingWindow : public texavo::MainWindowLink {
 public:
  intptr_t Send(unsigned message, uintptr_t wParam, intptr_t lParam) override {
    // withInfo records only whether lParam is non-zero; lParam is also kept raw so download tests
    // can compare it with a reason code.
    Report report{message, wParam, lParam != 0, "", lParam};
    // For an update check lParam points at an UpdateInfo; its version is copied out during the
    // call, so no pointer is kept after Send returns.
    if (message == texavo::WM_UPDATE_CHECK && lParam != 0)
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      report.version = reinterpret_cast<const UpdateInfo*>(lParam)->version;
    std::lock_guard<std::mutex> lock(mutex_);
    sent_.push_back(report);
    return 0;
  }
  void Post(unsigned message, uintptr_t wParam, intptr_t lParam) override {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(Report{message, wParam, false, "", lParam});
  }
  std::vector<Report> TakeSent() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Hands back everything recorded so far and leaves the list empty, so each Check or Download
    // sees only its own messages.
    return std::exchange(sent_, {});
  }
  std::vector<Report> TakePosted() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(posted_, {});
  }
  // Polled while a download runs to learn how far it has got, without emptying the list.
  size_t PostedCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return posted_.size();
  }

 private:
  std::mutex mutex_;
  std::vector<Report> sent_;
  std::vector<Report> posted_;
};

// Waits until the thread's body has ended; false after the limit.
bool WaitEnded(CUpdateThread& thread, std::chrono::seconds limit) {
  // Polls IsRunning every 20 ms. A thread that has already ended returns true at once; false comes
  // only when the deadline passes with the body still running.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (thread.IsRunning()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class UpdateThreadTest : public texavo::testing::IsolatedEnvironment {
 protected:
  void SetUp() override {
    IsolatedEnvironment::SetUp();
    site_ = root_ / "site";
    fs::create_directories(site_);
    ASSERT_TRUE(texavo::testing::MakeTestCertificate(root_, "loopback", "IP:127.0.0.1"));
    server_ = std::make_unique<texavo::testing::HttpsTestServer>(root_, "loopback", site_);
    ASSERT_TRUE(server_->Running());
    // Points the update server and its CA file at the local server; Config.ini sits in the
    // settings folder under the isolated XDG data folder.
    UseServer(server_->Url(""), (root_ / "loopback.pem").string());
    // The thread reports to the application's main window, so the global link is aimed at the
    // recorder for the whole test.
    AppConfig::Instance().mainWindow = &window_;
  }
  void TearDown() override {
    // Cleared first, since window_ is destroyed with the fixture and nothing may reach it
    // afterwards through the global link.
    AppConfig::Instance().mainWindow = nullptr;
    server_.reset();
    IsolatedEnvironment::TearDown();
  }

  // Rewrites Config.ini whole, so lines passed in more last only until the next call.
  void UseServer(const std::string& base, const std::string& ca, const std::string& more = "") {
    WriteFile(SettingsFolder() / "Config.ini",
              "[Update]\nServer=" + base + "\nCAFile=" + ca + "\n" + more);
  }
  fs::path SettingsFolder() const { return root_ / "data/Lumra Software/LumraTexavo/Setting"; }
  void Offer(const std::string& body) { WriteFile(site_ / "newversion.htm", body); }
  // Forgets today's check, as if the day had changed.
  void NewDay() { fs::remove(SettingsFolder() / "Settings.ini"); }
  // Reads requests.log from the site folder, one entry per line; a missing log yields an empty
  // list.
  std::vector<std::string> Requests() {
    std::vector<std::string> lines;
    std::ifstream in(site_ / "requests.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Runs one check on a fresh thread, with manual and automatic set as opposites. EXPECT is used
  // rather than ASSERT because gtest's ASSERT macros work only in functions returning void.
  std::vector<Report> Check(bool manual) {
    CUpdateThread thread;
    thread.manual = manual;
    thread.automatic = !manual;
    thread.Start();
    EXPECT_TRUE(WaitEnded(thread, std::chrono::seconds(30)));
    return window_.TakeSent();
  }

  fs::path site_;
  std::unique_ptr<texavo::testing::HttpsTestServer> server_;
  RecordingWindow window_;
};

TEST_F(UpdateThreadTest, CheckReportsWhatTheServerOffers) {
  struct Case {
    const char* body;
    bool manual;
    int reports;  // 0 or 1
    uintptr_t canUpdate;
  };
  // Each case starts a new day, so automatic checks are not skipped, and canUpdate is the expected
  // wParam. Automatic checks stay silent when nothing newer is offered, while manual checks always
  // report, even for an HTML body.
  const Case cases[] = {
      {R"({"version":"1.0.0.19","md5":"00"})", true, 1, 1},
      {R"({"version":"1.0.0.19","md5":"00"})", false, 1, 1},
      {R"({"version":"1.0.0.9"})", false, 1, 1},  // "9" sorts after "18"
      {R"({"version":"1.0.19"})", true, 1, 0},    // other component count
      {R"({"version":"1.0.19"})", false, 0, 0},
      {R"({"version":"1.0.0.18"})", true, 1, 0},  // the newest already
      {R"({"version":"1.0.0.18"})", false, 0, 0},
      {"<html>maintenance</html>", true, 1, 0},
  };
  for (const Case& c : cases) {
    NewDay();
    Offer(c.body);
    const std::vector<Report> reports = Check(c.manual);
    ASSERT_EQ(reports.size(), static_cast<size_t>(c.reports)) << c.body << " manual " << c.manual;
    if (c.reports == 0) continue;
    EXPECT_EQ(reports[0].message, texavo::WM_UPDATE_CHECK);
    EXPECT_EQ(reports[0].wParam, c.canUpdate) << c.body;
    EXPECT_TRUE(reports[0].withInfo) << c.body;
  }
  // Every case asked the server once, eight in all, because NewDay cleared the day's record before
  // each.
  EXPECT_EQ(Requests().size(), std::size(cases));
}

TEST_F(UpdateThreadTest, AutomaticChecksAskOnceADayAndSkipTheIgnoredVersion) {
  Offer(R"({"version":"1.0.0.19","md5":"00"})");
  EXPECT_EQ(Check(false).size(), 1u);
  EXPECT_EQ(Check(false).size(), 0u);  // same day: no request
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Check(true).size(), 1u);  // a manual check always asks
  EXPECT_EQ(Requests().size(), 2u);

  NewDay();
  // Together with NewDay, an automatic check is no longer held back by the day, so its silence
  // here comes from the Ignore entry.
  UseServer(server_->Url(""), (root_ / "loopback.pem").string(), "Ignore=1.0.0.19\n");
  EXPECT_EQ(Check(false).size(), 0u);
  const std::vector<Report> manual = Check(true);
  ASSERT_EQ(manual.size(), 1u);
  // A manual check still reports the ignored version as an available update and carries its
  // version.
  EXPECT_EQ(manual[0].wParam, 1u);
  EXPECT_EQ(manual[0].version, "1.0.0.19");
}

TEST_F(UpdateThreadTest, UnreachableServerIsReportedToManualChecksOnly) {
  UseServer("https://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()),
            (root_ / "loopback.pem").string());
  EXPECT_TRUE(Check(false).empty());
  const std::vector<Report> manual = Check(true);
  ASSERT_EQ(manual.size(), 1u);
  // The manual check gets one report with wParam 0 and lParam 0, so a failure differs from any
  // answer, which always carries info.
  EXPECT_EQ(manual[0].wParam, 0u);
  EXPECT_FALSE(manual[0].withInfo);
}

// Serves an installer from the site and builds an offer whose digests are computed from that same
// file, so the unmodified offer matches.
class DownloadTest : public UpdateThreadTest {
 protected:
  void SetUp() override {
    UpdateThreadTest::SetUp();
    // Over 200000 bytes, so the transfer is long enough to post several progress messages and, in
    // the cancel test, to be throttled.
    installer_ = "#!/bin/sh\necho installing\n" + std::string(200000, '#') + "\n";
    WriteFile(site_ / "VarnixSetup.exe", installer_);
    offer_.version = "1.0.0.19";
    offer_.md5 = QC_ENCODE::encode_file_md5(site_ / "VarnixSetup.exe");
    offer_.sha256 = QC_ENCODE::encode_file_sha256(site_ / "VarnixSetup.exe");
    // Where the thread puts the installer; each test removes or presets it.
    target_ = texavo::InstallerPath();
  }

  // Runs a download on the given thread or on a local one. Sent messages are returned and cleared,
  // while posted ones are left for the test to take.
  std::vector<Report> Download(const UpdateInfo& offer, CUpdateThread* thread = nullptr) {
    CUpdateThread own;
    CUpdateThread& t = thread != nullptr ? *thread : own;
    t.downloadMode = true;
    t.info = offer;
    t.Start();
    EXPECT_TRUE(WaitEnded(t, std::chrono::seconds(60)));
    return window_.TakeSent();
  }
  static bool Executable(const fs::path& path) {
    struct stat st {};
    // Looks only at the owner's execute bit.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR) != 0;
  }

  std::string installer_;
  UpdateInfo offer_;
  fs::path target_;
};

TEST_F(DownloadTest, TheInstallerBecomesRunnableOnlyWhenItsDigestsMatch) {
  const auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  UpdateInfo md5Only = offer_;
  md5Only.md5 = upper(md5Only.md5);  // either case
  // An empty sha256 still gives success in the cases below, so then only the md5 decides.
  md5Only.sha256.clear();
  UpdateInfo wrongMd5 = offer_;
  // Writing '1' over a '0' and '0' over anything else guarantees a different character, whatever
  // the digest held.
  wrongMd5.md5[0] = wrongMd5.md5[0] == '0' ? '1' : '0';
  UpdateInfo wrongSha256 = offer_;
  wrongSha256.sha256[5] = wrongSha256.sha256[5] == '0' ? '1' : '0';
  struct Case {
    const char* what;
    UpdateInfo offer;
    const char* before;  // the update folder's "setup" before the download, or null
    uintptr_t success;
    intptr_t reason;
  };
  const Case cases[] = {
      {"both digests match", offer_, nullptr, 1, 0},
      {"md5 alone, in capitals", md5Only, nullptr, 1, 0},
      {"stale installer replaced", offer_, "#!/bin/sh\necho an old version\n", 1, 0},
      {"md5 differs", wrongMd5, nullptr, 0, texavo::kDownloadVerification},
      {"sha256 differs", wrongSha256, nullptr, 0, texavo::kDownloadVerification},
  };
  for (const Case& c : cases) {
    // Each case starts with no installer and an empty request log.
    fs::remove(target_);
    fs::remove(site_ / "requests.log");
    if (c.before != nullptr) WriteFile(target_, c.before);
    const std::vector<Report> reports = Download(c.offer);
    ASSERT_EQ(reports.size(), 1u) << c.what;
    EXPECT_EQ(reports[0].message, texavo::WM_DOWNLOAD_RESULT) << c.what;
    EXPECT_EQ(reports[0].wParam, c.success) << c.what;
    // lParam is 0 on success and kDownloadVerification when a digest differs.
    EXPECT_EQ(reports[0].lParam, c.reason) << c.what;
    // One transfer, also when the file turns out wrong.
    EXPECT_EQ(Requests(), std::vector<std::string>{"VarnixSetup.exe"}) << c.what;
    // On success the target holds exactly the served bytes and the owner may run it; a failed
    // check leaves no file behind.
    if (c.success != 0) {
      EXPECT_EQ(ReadFile(target_), installer_) << c.what;
      EXPECT_TRUE(Executable(target_)) << c.what;
    } else {
      EXPECT_FALSE(fs::exists(target_)) << c.what;
    }
    // Progress is posted rather than sent; in every case here the last post carries 100, also
    // after a failed check.
    const std::vector<Report> progress = window_.TakePosted();
    ASSERT_FALSE(progress.empty()) << c.what;
    EXPECT_EQ(progress.back().message, texavo::WM_UPDATE_PROGRESS);
    EXPECT_EQ(progress.back().wParam, 100u);
  }
}

TEST_F(DownloadTest, AVerifiedInstallerInPlaceNeedsNoTransfer) {
  // The target already holds the exact served bytes, but without the execute bit.
  WriteFile(target_, installer_);
  ASSERT_FALSE(Executable(target_));
  const std::vector<Report> reports = Download(offer_);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].wParam, 1u);
  // The matching file is accepted without asking the server, and only its mode changes.
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(Executable(target_));
}

TEST_F(DownloadTest, TransferFailuresAreNetworkFailures) {
  // A second certificate for the same address; trusting other.pem makes the real server's
  // certificate fail verification.
  ASSERT_TRUE(texavo::testing::MakeTestCertificate(root_, "other", "IP:127.0.0.1"));
  struct Case {
    const char* what;
    std::string server;
    std::string ca;
  };
  const Case cases[] = {
      {"nobody listens", "https://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()),
       (root_ / "loopback.pem").string()},
      {"certificate does not verify", server_->Url(""), (root_ / "other.pem").string()},
  };
  for (const Case& c : cases) {
    UseServer(c.server, c.ca);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Report> reports = Download(offer_);
    // Both failures must end well under 20 s, so neither may wait out a long timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.what;
    ASSERT_EQ(reports.size(), 1u) << c.what;
    EXPECT_EQ(reports[0].wParam, 0u) << c.what;
    // A refused connection and a failed certificate check give the same reason, kDownloadNetwork.
    EXPECT_EQ(reports[0].lParam, texavo::kDownloadNetwork) << c.what;
    EXPECT_FALSE(fs::exists(target_)) << c.what;
  }
  EXPECT_TRUE(Requests().empty());  // nothing reached the server's handler
}

TEST_F(DownloadTest, CancelDuringTheTransferEndsQuietlyAndRemovesThePartialFile) {
  WriteFile(site_ / "slow", "");  // about 10 s for the whole file
  CUpdateThread thread;
  thread.downloadMode = true;
  thread.info = offer_;
  thread.Start();
  // Waits up to 500 × 20 ms = 10 s for three progress posts, which show that the transfer has
  // started and is still under way.
  for (int i = 0; i < 500 && window_.PostedCount() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(window_.PostedCount(), 3u);
  // The partial file already sits at the target while bytes arrive.
  EXPECT_TRUE(fs::exists(target_));
  const auto start = std::chrono::steady_clock::now();
  thread.Cancel();
  thread.Join();
  // Cancel must interrupt the throttled transfer instead of waiting out its remaining seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // A cancelled download sends no result message.
  EXPECT_TRUE(window_.TakeSent().empty());
  EXPECT_FALSE(fs::exists(target_));
  // Each progress post carries the thread's own address as lParam.
  EXPECT_EQ(window_.TakePosted().front().lParam, reinterpret_cast<intptr_t>(&thread));
}

}  // namespace
