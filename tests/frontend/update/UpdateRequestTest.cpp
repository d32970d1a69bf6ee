/*
 * Tests the update client's parts. CompareVersions is checked on its own. CHttpRequest downloads
 * from a local HTTPS server whose certificate is made in the isolated folder, covering success,
 * trust and status failures, and cancellation. The settings functions build addresses, read the CA
 * file and hand out the daily check slot from ini files in that folder, and ParseUpdateInfo and
 * CanUpdate decide whether an offer is taken.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "HttpsTestServer.h"
#include "support/IsolatedEnvironment.h"
#include "update/HttpRequest.h"
#include "update/UpdateInfo.h"
#include "update/UpdateSettings.h"
#include "update/Versions.h"

namespace fs = std::filesystem;
using texavo::CHttpRequest;
using texavo::testing::HttpsTestServer;
using texavo::testing::MakeTestCertificate;

namespace {

// The result is -1 when the offer is newer, 0 when equal, 1 when older, and 2 when it can never be
// offered. Components compare as text after leading zeros are dropped, so 10 sorts before 9 and 2
// after 10, while 018 equals 18. Differing component counts or an empty own version give 2, yet
// two empty versions are equal.
TEST(CompareVersionsTest, ComparesComponentsAsText) {
  struct Case {
    const char* own;
    const char* offered;
    int expected;
  };
  const Case cases[] = {
      {"1.0.0.18", "1.0.0.19", -1},  // newer build offered
      {"1.0.0.18", "1.0.0.18", 0},
      {"1.0.0.19", "1.0.0.18", 1},
      {"1.0.0.10", "1.0.0.9", -1},  // text order: "10" < "9"
      {"1.0.0.9", "1.0.0.10", 1},
      {"1.0.0.18", "1.0.19", 2},     // component counts differ: never offered
      {"", "1.0.0.19", 2},           // no own version: never offered
      {"1.0.0.018", "1.0.0.18", 0},  // leading zeros do not count
      {"1.0.0.0", "1.0.0.00", 0},
      {"2.0.0.0", "10.0.0.0", 1},
      {"", "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(texavo::CompareVersions(c.own, c.offered), c.expected)
        << c.own << " vs " << c.offered;
}

class HttpRequestTest : public texavo::testing::IsolatedEnvironment {
 protected:
  void SetUp() override {
    IsolatedEnvironment::SetUp();
    ASSERT_TRUE(MakeTestCertificate(root_, "loopback", "IP:127.0.0.1"));
    server_ = std::make_unique<HttpsTestServer>(root_, "loopback");
    ASSERT_TRUE(server_->Running());
  }
  void TearDown() override {
    server_.reset();
    IsolatedEnvironment::TearDown();
  }
  std::string TrustedCa() const { return (root_ / "loopback.pem").string(); }

  std::unique_ptr<HttpsTestServer> server_;
};

class ProgressRecorder : public texavo::CLibcurlCallback {
 public:
  // Only calls with a known total are kept. A negative cancelAfter never cancels; otherwise the
  // first call past that many received bytes cancels the request.
  void Progress(CHttpRequest* request, void* parameter, double total, double received) override {
    // SetCallback is given the recorder as its own parameter, so every call must hand it back.
    EXPECT_EQ(parameter, this);
    if (total > 0) {
      lastTotal = total;
      lastReceived = received;
    }
    if (cancelAfter >= 0 && received > cancelAfter) request->Cancel();
  }
  double lastTotal = 0;
  double lastReceived = 0;
  double cancelAfter = -1;
};

TEST_F(HttpRequestTest, FetchesIntoMemoryAndToAFile) {
  CHttpRequest request(TrustedCa());
  ASSERT_TRUE(request.GetIntoMemory(server_->Url("/small?skq=3"))) << request.ErrorText();
  EXPECT_EQ(request.Response(), R"({"version":"1.0.0.19"})");

  ProgressRecorder progress;
  request.SetCallback(&progress, &progress);
  const fs::path target = root_ / "setup";
  // A longer file already at the target must be replaced, which the exact 1 MiB (1u << 20 bytes)
  // body size then proves.
  texavo::testing::IsolatedEnvironment::WriteFile(target, "an older, longer file");
  ASSERT_TRUE(request.DownloadToFile(server_->Url("/big"), target.string())) << request.ErrorText();
  const std::string body = ReadFile(target);
  ASSERT_EQ(body.size(), 1u << 20);
  // Samples every 4099th byte, each of which must equal its offset modulo 256.
  for (size_t i = 0; i < body.size(); i += 4099)
    ASSERT_EQ(static_cast<unsigned char>(body[i]), i % 256) << i;
  EXPECT_EQ(progress.lastTotal, 1u << 20);
  EXPECT_EQ(progress.lastReceived, 1u << 20);
}

TEST_F(HttpRequestTest, FailuresLeaveNoFile) {
  ASSERT_TRUE(MakeTestCertificate(root_, "elsewhere", "DNS:elsewhere.invalid"));
  HttpsTestServer misnamed(root_, "elsewhere");
  ASSERT_TRUE(misnamed.Running());
  // Builds a URL with the same port but the http scheme by cutting the https prefix off the
  // server's URL.
  const std::string plainHttp =
      "http://127.0.0.1:" + server_->Url("").substr(std::string("https://127.0.0.1:").size());
  struct Case {
    const char* what;
    std::string url;
    std::string ca;
  };
  const Case cases[] = {
      {"peer signed by an unknown CA", server_->Url("/big"), (root_ / "elsewhere.pem").string()},
      {"system store does not know the test CA", server_->Url("/big"), ""},
      {"certificate for another host", misnamed.Url("/big"), (root_ / "elsewhere.pem").string()},
      {"plain http refused", plainHttp + "/big", TrustedCa()},
      {"error status", server_->Url("/missing"), TrustedCa()},
  };
  // Each case must fail in both calls, leaving no file at the target, a non-empty error text and
  // an empty response. An empty CA means the system store, which does not know the test's own CA.
  for (const Case& c : cases) {
    CHttpRequest request(c.ca);
    const fs::path target = root_ / "setup";
    EXPECT_FALSE(request.DownloadToFile(c.url, target.string())) << c.what;
    EXPECT_FALSE(fs::exists(target)) << c.what;
    EXPECT_FALSE(request.ErrorText().empty()) << c.what;
    EXPECT_FALSE(request.GetIntoMemory(c.url)) << c.what;
    EXPECT_TRUE(request.Response().empty()) << c.what;
  }
}

TEST_F(HttpRequestTest, CancelAbortsTheTransferAndRemovesThePartialFile) {
  const fs::path target = root_ / "setup";
  {
    CHttpRequest request(TrustedCa());
    ProgressRecorder progress;
    // Cancels once more than 8 KiB has arrived, and the 10 s bound shows the slow transfer was
    // stopped rather than run to its end.
    progress.cancelAfter = 8 * 1024;
    request.SetCallback(&progress, &progress);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(request.DownloadToFile(server_->Url("/slow"), target.string()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(fs::exists(target));
  }
  {
    // Cancelled from another thread, as the update window does.
    CHttpRequest request(TrustedCa());
    // A cancel from another thread after 300 ms must also stop DownloadToFile and remove the
    // partial file.
    std::thread canceller([&request] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      request.Cancel();
    });
    EXPECT_FALSE(request.DownloadToFile(server_->Url("/slow"), target.string()));
    canceller.join();
    EXPECT_FALSE(fs::exists(target));
  }
}

class UpdateSettingsTest : public texavo::testing::IsolatedEnvironment {};

TEST_F(UpdateSettingsTest, AddressesComeFromTheSettingsWithAnHttpsDefault) {
  // With no settings the default server is used, and the number passed becomes the skq query
  // value; no CA file is set.
  EXPECT_EQ(texavo::UpdateInfoUrl(4),
            std::string(texavo::kDefaultUpdateServer) + "/merrow/update/newversion.htm?skq=4");
  EXPECT_EQ(texavo::UpdateCaFile(), "");
  WriteFile(root_ / "data/Lumra Software/LumraTexavo/Setting/Config.ini",
            "[Update]\nServer=https://127.0.0.1:8443/\nCAFile=/tmp/ca.pem\n");
  // A configured server that ends in a slash still yields a single slash before the path.
  EXPECT_EQ(texavo::InstallerUrl(0), "https://127.0.0.1:8443/merrow/update/VarnixSetup.exe?skq=0");
  EXPECT_EQ(texavo::UpdateCaFile(), "/tmp/ca.pem");
}

TEST_F(UpdateSettingsTest, AutomaticChecksRunOnceADay) {
  // An automatic check takes the slot once per day, and a manual one takes it every time and
  // records its day. Only the last recorded day is kept in Settings.ini.
  EXPECT_TRUE(texavo::TakeUpdateCheckSlot(true, "2026-12-13"));
  EXPECT_FALSE(texavo::TakeUpdateCheckSlot(true, "2026-12-13"));
  EXPECT_TRUE(texavo::TakeUpdateCheckSlot(false, "2026-12-13"));  // manual always asks
  EXPECT_TRUE(texavo::TakeUpdateCheckSlot(true, "2026-12-14"));
  // A manual check on a new day suppresses that day's automatic one.
  EXPECT_TRUE(texavo::TakeUpdateCheckSlot(false, "2026-12-15"));
  EXPECT_FALSE(texavo::TakeUpdateCheckSlot(true, "2026-12-15"));
  EXPECT_EQ(ReadFile(root_ / "data/Lumra Software/LumraTexavo/Setting/Settings.ini"),
            "[Settings]\nUpdateCheck=2026-12-15\n");
  // TodayText has ten characters, the length of the day strings above.
  EXPECT_EQ(texavo::TodayText().size(), 10u);
}

class UpdateInfoTest : public texavo::testing::IsolatedEnvironment {};

TEST_F(UpdateInfoTest, ParsesTheOfferAndToleratesAnythingElse) {
  const texavo::UpdateInfo full = texavo::ParseUpdateInfo(
      "// newest\n{\"version\":\"1.0.0.19\",\"md5\":\"ABCdef\",\"sha256\":\"00ff\","
      "\"information\":\"\u65b0\u7248\"}");
  EXPECT_EQ(full.version, "1.0.0.19");
  EXPECT_EQ(full.md5, "ABCdef");
  EXPECT_EQ(full.sha256, "00ff");
  EXPECT_EQ(full.information, "\xe6\x96\xb0\xe7\x89\x88");
  // Empty text, non-JSON, a non-object, a numeric version and a missing version all give an empty
  // version instead of failing.
  for (const char* body : {"", "<html>busy</html>", "[1,2]", "{\"version\":19}", "{\"md5\":\"a\"}"})
    EXPECT_EQ(texavo::ParseUpdateInfo(body).version, "") << body;
}

TEST_F(UpdateInfoTest, IgnoredVersionHoldsOnlyForAutomaticChecks) {
  WriteFile(root_ / "data/Lumra Software/LumraTexavo/Setting/Config.ini",
            "[Update]\nIgnore=1.0.0.19\n");
  texavo::UpdateInfo offer;
  offer.version = "1.0.0.19";
  // Manual offers ignore the Ignore entry, while automatic ones skip exactly that version and
  // still take a newer one. No offer is taken that is not newer than the own version, when the own
  // version is empty, or when the offer has no version.
  EXPECT_TRUE(texavo::CanUpdate(offer, "1.0.0.18"));  // manual
  offer.automatic = 1;
  EXPECT_FALSE(texavo::CanUpdate(offer, "1.0.0.18"));
  offer.version = "1.0.0.20";
  EXPECT_TRUE(texavo::CanUpdate(offer, "1.0.0.18"));
  EXPECT_FALSE(texavo::CanUpdate(offer, "1.0.0.20"));
  EXPECT_FALSE(texavo::CanUpdate(offer, ""));
  EXPECT_FALSE(texavo::CanUpdate(texavo::UpdateInfo{}, "1.0.0.18"));
}

}  // namespace
