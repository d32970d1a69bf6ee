// Start-up, single instance, watchdog and the ways the server process ends.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "ServerHarness.h"
#include "platform/Endpoint.h"
#include "protocol/Base64.h"
#include "protocol/Messages.h"
#include "protocol/SoapFunc.h"

TEST(Lifetime, ASecondServerExits1AndTheFirstKeepsServing) {
  ServerHarness server;
  ASSERT_TRUE(server.StartServing());
  const int second = server.Start();
  EXPECT_EQ(server.WaitExit(second, 10000), 1);
  EXPECT_NE(server.Log().find("]OrrenConverter Runing Now\n"), std::string::npos) << server.Log();
  CSoapFunc::SetPort(server.Port());
  std::string out;
  EXPECT_EQ(CSoapFunc::getConvertStatus(&out), 0);
}

TEST(Lifetime, WithoutTheFrontEndTheServerExits1WithItsLogLine) {
  ServerHarness server;
  ASSERT_TRUE(server.StartServing());
  server.ReleaseFrontEnd();
  EXPECT_EQ(server.WaitExit(server.Pid(), 10000), 1);
  const std::string log = server.Log();
  EXPECT_NE(log.find("]CSoapThread::Run(void) checkTexavo() false exit(1) jobStatus=-1\n"),
            std::string::npos)
      << log;
}

TEST(Lifetime, CloseEndsTheServerWithExitCode0AndLogLinesHaveTheStampFormat) {
  ServerHarness server;
  ASSERT_TRUE(server.StartServing());
  // The service loop logs its start after its first 10 ms look at the stop event.
  for (int i = 0; i < 100 && server.Log().find("CSoapThread Start") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(platform::Endpoint::SendClose(protocol::kServerWindowClass));
  EXPECT_EQ(server.WaitExit(server.Pid(), 5000), 0);
  EXPECT_FALSE(platform::Endpoint::Find(protocol::kServerWindowClass));

  const std::string log = server.Log();
  const std::regex stamp(R"(\[\d{4}-\d{1,2}-\d{1,2} \d\d:\d\d:\d\d:\d{1,3}\])");
  const std::regex port(R"(\[[^\]]+\]COrrenConverterApp::ReadConfig\(\) g_port = )" +
                        std::to_string(server.Port()) + "\n");
  EXPECT_TRUE(std::regex_search(log, port)) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\[[^\]]+\]CSoapThread Start\n)"))) << log;
  EXPECT_TRUE(std::regex_search(log, stamp)) << log;
}

TEST(Lifetime, WithoutLogLibNothingIsLogged) {
  ServerHarness server;
  std::remove((server.Root() + "/data/LumraTexavo/Log/log.lib").c_str());
  ASSERT_TRUE(server.StartServing());
  ASSERT_TRUE(platform::Endpoint::SendClose(protocol::kServerWindowClass));
  EXPECT_EQ(server.WaitExit(server.Pid(), 5000), 0);
  EXPECT_EQ(server.Log(), "");
}

TEST(Lifetime, TheEndpointAppearsOnlyOnceThePortIsFree) {
  ServerHarness server;
  const int blocker = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(server.Port()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(blocker, 1), 0);

  ASSERT_GT(server.Start(), 0);
  EXPECT_FALSE(server.WaitForEndpoint(2000));
  close(blocker);
  ASSERT_TRUE(server.WaitForEndpoint(5000));
  CSoapFunc::SetPort(server.Port());
  std::string out;
  EXPECT_EQ(CSoapFunc::getConvertStatus(&out), 0);
}

// The service thread is stuck in a handler (a page count reading a named pipe
// nobody writes): close still ends the process, by giving the thread up after
// its 2 s.
TEST(Lifetime, CloseEndsTheServerEvenWhileAHandlerIsStuck) {
  ServerHarness server;
  ASSERT_TRUE(server.StartServing());
  CSoapFunc::SetPort(server.Port());
  const std::string fifo = server.Files() + "/stuck.pdf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread client([&] {
    std::string out;
    CSoapFunc::getCountPage(
        protocol::EncodeBase64(protocol::WriteBody(protocol::FileRequest{fifo, ""}), false), &out);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(platform::Endpoint::SendClose(protocol::kServerWindowClass));
  EXPECT_EQ(server.WaitExit(server.Pid(), 6000), 0);
  client.join();
}

// The test process's OMP_THREAD_LIMIT, put back when the test ends.
class ThreadLimitKept {
 public:
  ThreadLimitKept() {
    const char* value = std::getenv("OMP_THREAD_LIMIT");
    if (value != nullptr) saved_ = value;
    had_ = value != nullptr;
  }
  ~ThreadLimitKept() {
    if (had_)
      setenv("OMP_THREAD_LIMIT", saved_.c_str(), 1);
    else
      unsetenv("OMP_THREAD_LIMIT");
  }
  ThreadLimitKept(const ThreadLimitKept&) = delete;
  ThreadLimitKept& operator=(const ThreadLimitKept&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

// Recognition's own threads would compete with the server's page workers:
// the server runs with one OpenMP thread unless a limit was set for it, and
// under its own name, which is how the front end finds it.
TEST(Lifetime, TheServerRunsWithOneOpenMpThreadUnlessALimitWasSet) {
  const ThreadLimitKept kept;
  for (const std::string given : {"", "3"}) {
    if (given.empty())
      unsetenv("OMP_THREAD_LIMIT");
    else
      setenv("OMP_THREAD_LIMIT", given.c_str(), 1);
    ServerHarness server;
    ASSERT_TRUE(server.StartServing());
    const std::string proc = "/proc/" + std::to_string(server.Pid());
    const std::string environment = ReadFile(proc + "/environ");
    const std::string wanted = "OMP_THREAD_LIMIT=" + (given.empty() ? "1" : given);
    EXPECT_NE(('\0' + environment).find('\0' + wanted + '\0'), std::string::npos) << given;
    EXPECT_EQ(ReadFile(proc + "/comm"), "LumraOrrenPDF\n");
  }
}
