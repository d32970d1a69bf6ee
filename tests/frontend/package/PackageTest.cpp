// The server package: unpacking at start-up, the completeness check, starting
// and watching the server. A fake server (stamped 9.8.7.6) records its starts.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "FreePort.h"
#include "config/AppConfig.h"
#include "package/BaseThread.h"
#include "package/MonitorPsThread.h"
#include "package/Solid.h"
#include "platform/Endpoint.h"
#include "platform/IniFile.h"
#include "platform/NamedMutex.h"
#include "platform/Process.h"
#include "protocol/Contract.h"
#include "support/TestSupport.h"
#include "utility/Encode.h"

namespace texavo {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// package-stage records this stamp as sdversion, and unpacking yields it as sfnversion.
constexpr char kFakeVersion[] = "9.8.7.6";
constexpr int kPackagePort = 23456;

// Values in these ini files are stored base64-encoded under the [Config] section.
std::string Decoded(const std::string& ini, const char* key) {
  return QC_ENCODE::decode_base64(platform::IniFile::Read(ini, "Config", key));
}

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake server appends its pid to this file; TearDown kills every pid recorded, so no
    // server outlives a test.
    serverLog = env.root() + "/server-starts.log";
    ::setenv("TEXAVO_FAKE_SERVER_LOG", serverLog.c_str(), 1);
    config.LoadConfig();
    // Cleared so that WaitReady waits for this test's own unpack and not for an earlier one.
    config.serverReady = false;
    archive = BuildPackage();
  }

  void TearDown() override {
    for (int pid : ServerStarts()) platform::TerminateProcess(pid);
  }

  // Stages with the build's own tool, packs with qzip, and takes the program
  // folder's values the tool wrote.
  std::string BuildPackage() {
    const std::string libs = env.MakeFolder("libs");
    // The libraries have small, distinct contents so that a library of another size is detectable.
    test::WriteFile(libs + "/libpdfsdk.so", "sdk");
    test::WriteFile(libs + "/libMarrowKit.so", "kit");
    const std::string stage = env.root() + "/stage";
    programIni = env.root() + "/program/Config.ini";
    fs::create_directories(env.root() + "/program");
    // package-stage takes the stage folder, the ini it writes the program folder's values into,
    // the port, the server executable and both libraries.
    EXPECT_EQ(test::Run(test::BinFolder() + "/package-stage",
                        {stage, programIni, std::to_string(kPackagePort),
                         test::BinFolder() + "/fake_solid_server", libs + "/libpdfsdk.so",
                         libs + "/libMarrowKit.so"}),
              0);
    const std::string path = env.root() + "/orrenPDF.qzip";
    EXPECT_EQ(test::Run(test::BinFolder() + "/qzip", {"-1", stage, path}), 0);
    // LoadConfig read the real program folder, so the values package-stage wrote are copied into
    // the config by hand.
    UseProgramIni();
    return path;
  }

  void UseProgramIni() {
    config.sdVersion = Decoded(programIni, "sdversion");
    // stoi throws on a value that is not a number, which fails the test.
    config.sdCount = std::stoi(Decoded(programIni, "sdcount"));
  }

  std::vector<int> ServerStarts() const {
    std::vector<int> pids;
    std::istringstream lines(test::ReadFile(serverLog));
    // Reads whitespace-separated pids until the first failure; an empty log gives none.
    for (int pid; lines >> pid;) pids.push_back(pid);
    return pids;
  }

  bool WaitForStarts(size_t count) {
    return test::WaitFor([&] { return ServerStarts().size() >= count; }, 10s);
  }

  bool WaitReady() {
    return test::WaitFor([&] { return config.serverReady.load(); }, 60s);
  }

  static unsigned Mode(const std::string& path) {
    struct stat st {};
    // Permission bits only; a failed stat gives 0, which no expected mode equals.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }

  test::ScopedEnvironment env;
  AppConfig& config = AppConfig::Instance();
  std::string serverLog;
  std::string programIni;
  std::string archive;
};

TEST_F(PackageTest, FirstStartUnpacksMarksReadyAndStartsTheServer) {
  EXPECT_EQ(config.sdVersion, kFakeVersion);
  EXPECT_EQ(config.sdCount, 3);  // two libraries and the marker
  // The data folder does not exist yet, so CheckSolid has to unpack.
  ASSERT_FALSE(fs::exists(config.sfnHome));

  // Readiness is polled afterwards, since the unpack is not finished when CheckSolid returns.
  CheckSolid(archive);
  ASSERT_TRUE(WaitReady());
  // The executable and libraries must end up 0755 and the ini 0644.
  EXPECT_EQ(Mode(config.serverFolder + "LumraOrrenPDF"), 0755u);
  EXPECT_EQ(Mode(config.sdPath + "/libpdfsdk.so"), 0755u);
  EXPECT_EQ(Mode(config.serverFolder + "Config.ini"), 0644u);
  // The package's own values are known only after unpacking.
  EXPECT_EQ(config.sfnVersion, kFakeVersion);
  EXPECT_EQ(config.port, kPackagePort);
  ASSERT_TRUE(WaitForStarts(1));

  // The program folder's values are restored before the completeness check compares against them.
  UseProgramIni();
  EXPECT_TRUE(SolidIsComplete(archive));
  // A package already complete gives 2, where an unpack gives 1 (as the first assertion of the
  // next test shows).
  EXPECT_EQ(ReleaseSolid(archive), 2);
}

TEST_F(PackageTest, IncompletePackagesAreReplacedAndCompleteOnesKept) {
  bool existed = false;
  // While this mutex is held a server counts as running, so no fake server starts during any case,
  // as the final check confirms.
  auto serverMutex = platform::NamedMutex::Create(protocol::kServerMutex, &existed);
  ASSERT_TRUE(serverMutex);
  // The stray file tells the cases apart: a replaced package loses it, a kept one still has it.
  const std::string stray = config.sfnHome + "/stray.txt";
  const struct {
    const char* what;
    std::function<void()> damage;
    bool replaced;
  } cases[] = {
      {"complete", [] {}, false},
      {"too few files", [&] { fs::remove(config.sdPath + "/libMarrowKit.so"); }, true},
      // What a killed unpack left: its temporary counts for nothing.
      {"a stray temporary beside a missing library",
       [&] {
         // The library is gone but its bytes sit beside the other library under a temporary name;
         // the file count on disk is unchanged, so only ignoring such a temporary reveals the gap.
         fs::rename(config.sdPath + "/libMarrowKit.so", config.sdPath + "/libpdfsdk.so.Qx81Za");
       },
       true},
      {"a library of another size",
       [&] { test::WriteFile(config.sdPath + "/libpdfsdk.so", "sdk, cut"); }, true},
      {"executable of another version", [&] { config.sfnVersion = config.sdVersion = "9.8.7.7"; },
       true},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh unpack, which must return 1; the previous case removed the
    // data folder.
    ASSERT_EQ(ReleaseSolid(archive), 1) << c.what;
    config.LoadConfig();
    UseProgramIni();
    test::WriteFile(stray, "x");
    c.damage();
    config.serverReady = false;

    CheckSolid(archive);
    ASSERT_TRUE(WaitReady()) << c.what;
    EXPECT_EQ(fs::exists(stray), !c.replaced) << c.what;
    UseProgramIni();
    EXPECT_TRUE(SolidIsComplete(archive)) << c.what;
    // Whether replaced or kept, the library ends with its packed contents.
    EXPECT_EQ(test::ReadFile(config.sdPath + "/libpdfsdk.so"), "sdk") << c.what;
    fs::remove_all(config.sfnHome);
  }
  EXPECT_TRUE(ServerStarts().empty());  // a server "ran" all along
}

// Two first starts at the same moment: one unpacks, the other waits for it and
// finds the package complete; what a killed unpack left beside it is gone.
TEST_F(PackageTest, ConcurrentUnpacksDoNotUndoEachOther) {
  // Looks like the temporary folder a killed unpack leaves beside the data folder; it must be gone
  // afterwards.
  const std::string leftover = config.sfnHome + ".unpack-Ab12Cd";
  fs::create_directories(leftover + "/Lumra OrrenPDF");
  std::atomic<int> unpacked{0};
  std::atomic<int> found{0};
  auto start = [&] {
    const int result = ReleaseSolid(archive);
    (result == 1 ? unpacked : found) += result == 1 || result == 2 ? 1 : 0;
  };
  std::thread first(start);
  std::thread second(start);
  first.join();
  second.join();
  EXPECT_EQ(unpacked, 1);
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(SolidIsComplete(archive));
  EXPECT_FALSE(fs::exists(leftover));
  // Neither a temporary unpack folder nor a set-aside old one may remain beside the data folder.
  for (const auto& entry : fs::directory_iterator(fs::path(config.sfnHome).parent_path())) {
    EXPECT_EQ(entry.path().string().find(".unpack-"), std::string::npos) << entry.path();
    EXPECT_EQ(entry.path().string().find(".old-"), std::string::npos) << entry.path();
  }
}

TEST_F(PackageTest, MissingArchiveShowsTheMessageAndEndsWithCode1) {
  // The threadsafe style runs the death test in a fresh copy of the test binary instead of forking
  // a process that may have threads running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string missing = env.root() + "/none.qzip";
  EXPECT_EXIT(CheckSolid(missing), ::testing::ExitedWithCode(1), "组件缺失，请重新下载最新版本！");
  // With a hook installed in the child, the message goes through the hook (its "box: " prefix
  // shows) and the exit code is still 1.
  EXPECT_EXIT(
      {
        SetSolidMessageHook(
            [](const std::string& text) { std::fprintf(stderr, "box: %s\n", text.c_str()); });
        CheckSolid(missing);
      },
      ::testing::ExitedWithCode(1), "box: 组件缺失");
}

TEST_F(PackageTest, DamagedArchiveEndsTheProcessWithCode1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string bytes = test::ReadFile(archive);
  // Flips the lowest bit of byte 40, so the archive keeps its size but no longer unpacks.
  bytes[40] = static_cast<char>(bytes[40] ^ 1);
  const std::string damaged = env.root() + "/damaged.qzip";
  test::WriteFile(damaged, bytes);
  // The sleep keeps the calling thread alive, so exit code 1 must come from the failing unpack
  // itself; the regex matches the error line that names the damaged file.
  EXPECT_EXIT(
      {
        CheckSolid(damaged);
        std::this_thread::sleep_for(30s);
      },
      ::testing::ExitedWithCode(1), "qzip.Unzip\\(src, dist\\) ERROR src=.*damaged.qzip");
}

TEST_F(PackageTest, EnsureServerStartsOneServerWhenReadyAndNoneRuns) {
  ASSERT_EQ(ReleaseSolid(archive), 1);
  // Before the package is marked ready EnsureServer returns false and starts nothing.
  EXPECT_FALSE(EnsureServer());  // not ready: nothing starts
  config.serverReady = true;
  EXPECT_TRUE(EnsureServer());
  // A second call while the first server is still starting returns true; the wait below then
  // confirms only one start was recorded.
  EXPECT_TRUE(EnsureServer());  // the first is still starting
  ASSERT_TRUE(WaitForStarts(1));
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(ServerStarts().size(), 1u);

  {
    bool existed = false;
    // The first server is killed while this mutex is held, so EnsureServer takes the mutex for a
    // running server and starts nothing; once the scope ends the mutex is free again.
    auto serverMutex = platform::NamedMutex::Create(protocol::kServerMutex, &existed);
    platform::TerminateProcess(ServerStarts()[0]);
    EXPECT_TRUE(EnsureServer());  // another server holds the mutex
  }
  // Polls until a second server has started.
  ASSERT_TRUE(test::WaitFor([&] { return EnsureServer() && ServerStarts().size() >= 2; }, 10s));
  EXPECT_EQ(ServerStarts().size(), 2u);

  // Killed by hand: the monitor starts a new one.
  CMonitorPsThread monitor;
  // With the monitor running, killing the second server must lead to a third start.
  monitor.Start();
  platform::TerminateProcess(ServerStarts()[1]);
  EXPECT_TRUE(WaitForStarts(3));
}

// Each run of the body is counted and then waits up to 30 seconds for Stop; the destructor joins,
// so no body outlives the test.
class CountingThread : public BaseThread {
 public:
  ~CountingThread() override { Join(); }
  std::atomic<int> runs{0};

 protected:
  void Run() override {
    ++runs;
    WaitStopped(std::chrono::seconds(30));
  }
};

TEST(BaseThreadTest, OneBodyAtATimeAndRestartable) {
  CountingThread thread;
  thread.Start();
  // Starting while the body still runs must not start a second body, so runs stays 1.
  thread.Start();
  ASSERT_TRUE(test::WaitFor([&] { return thread.runs == 1; }, 5s));
  EXPECT_TRUE(thread.IsRunning());
  thread.Join();
  EXPECT_FALSE(thread.IsRunning());
  thread.Start();
  ASSERT_TRUE(test::WaitFor([&] { return thread.runs == 2; }, 5s));
  thread.Stop();
  thread.Start();  // waits for the stopped body, then runs again
  ASSERT_TRUE(test::WaitFor([&] { return thread.runs == 3; }, 5s));
  // A started thread reports a real thread id, not the default empty one.
  EXPECT_NE(thread.ThreadId(), std::thread::id());
}

// With the package the build made (skipped until the server targets exist).
TEST(RealPackageTest, UnpacksIntoAFreshDataFolderAndIsComplete) {
  const std::string real = test::BinFolder() + "/orrenPDF.qzip";
  // Skipped when the build did not produce the real package.
  if (!fs::exists(real)) GTEST_SKIP() << "no " << real;
  test::ScopedEnvironment env;
  AppConfig& config = AppConfig::Instance();
  config.LoadConfig();
  config.serverReady = false;
  bool existed = false;
  // Held throughout, so the real server counts as running and is not started while the package is
  // unpacked and checked.
  auto serverMutex = platform::NamedMutex::Create(protocol::kServerMutex, &existed);
  CheckSolid();
  ASSERT_TRUE(test::WaitFor([&] { return config.serverReady.load(); }, 120s));
  EXPECT_TRUE(SolidIsComplete());
  // The real executable's file version must equal the sfnversion recorded in the package's ini.
  EXPECT_EQ(GetFileVersion(config.serverFolder + protocol::kServerExecutableName),
            config.sfnVersion);
  for (const char* name : {"libpdfsdk.so", "libMarrowKit.so"}) {
    struct stat st {};
    ASSERT_EQ(::stat((config.sdPath + "/" + name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0755u) << name;
  }
}

// Packing the real libraries takes a minute and more on a loaded machine.
constexpr auto kPackingTime = std::chrono::seconds(150);

// The real server, packed with a free port: the first start unpacks it, starts
// it, and its window comes up.
TEST(RealPackageTest, FirstStartBringsUpTheRealServer) {
  const std::string bin = test::BinFolder();
  for (const char* file : {"LumraOrrenPDF", "libpdfsdk.so", "libMarrowKit.so"}) {
    if (!fs::exists(bin + "/" + file)) GTEST_SKIP() << "no " << file;
  }
  test::ScopedEnvironment env;
  const std::string stage = env.root() + "/stage";
  const std::string programIni = env.root() + "/Config.ini";
  // A free port, so the real server can listen without clashing with another process.
  const int port = testsupport::FreeLoopbackPort();
  ASSERT_EQ(test::Run(bin + "/package-stage",
                      {stage, programIni, std::to_string(port), bin + "/LumraOrrenPDF",
                       bin + "/libpdfsdk.so", bin + "/libMarrowKit.so"},
                      kPackingTime),
            0);
  const std::string archive = env.root() + "/orrenPDF.qzip";
  // kPackingTime is the time limit for the packing run, as for the staging run above.
  ASSERT_EQ(test::Run(bin + "/qzip", {"-0", stage, archive}, kPackingTime), 0);

  AppConfig& config = AppConfig::Instance();
  config.LoadConfig();
  config.serverReady = false;
  // The server ends itself when no front end holds this mutex.
  bool existed = false;
  auto frontEnd = platform::NamedMutex::Create(protocol::kFrontEndMutex, &existed);
  ASSERT_TRUE(frontEnd);
  CheckSolid(archive);
  ASSERT_TRUE(test::WaitFor([&] { return config.serverReady.load(); }, 120s));
  EXPECT_EQ(config.port, port);
  int pid = 0;
  // The server is up once its window can be found; this also gives its pid.
  ASSERT_TRUE(test::WaitFor(
      [&] { return platform::Endpoint::Find(protocol::kServerWindowClass, {}, &pid); }, 30s));
  EXPECT_TRUE(platform::NamedMutex::Exists(protocol::kServerMutex));
  EXPECT_TRUE(EnsureServer());  // running: nothing more starts
  // Ends the real server, which the front end's mutex would otherwise keep alive.
  platform::TerminateProcess(pid);
}

}  // namespace
}  // namespace texavo
