/*
 * Tests Endpoint, a per-class endpoint served over a Unix socket in the runtime folder. Find
 * succeeds only while a live owner serves. The Send calls deliver copy data, activate and close to
 * the owner's handlers. A socket left by a killed owner is replaced, and a peer sending a
 * malformed frame or a handler that destroys its own endpoint is survived. Socket paths longer
 * than sun_path can hold still work. A helper process serves the class and logs each message it
 * receives.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "TestSupport.h"
#include "platform/Endpoint.h"
#include "platform/KnownFolders.h"
#include "platform/Process.h"

using platform::Endpoint;
using testsupport::HelperProcess;
using testsupport::ReadFile;
using testsupport::WaitUntil;

namespace {
const std::string kClass = "LUMRATEXAVO14DJ787FH1-LumraOrrenPDF";
}

TEST(Endpoint, FoundOnlyWhileServedAndCarriesMessagesBetweenProcesses) {
  std::string log = testsupport::TestRoot() + "/endpoint.log";
  // Nothing serves the class yet, so Find fails and a send has nowhere to go.
  EXPECT_FALSE(Endpoint::Find(kClass));
  EXPECT_FALSE(Endpoint::SendCopyData(kClass, "nobody"));

  HelperProcess owner({"serve", kClass, "Owner Title", log});
  ASSERT_TRUE(WaitUntil([] { return Endpoint::Find(kClass); }));

  int pid = 0;
  // Find can also report the owner's pid and match a title; an empty title matches any.
  EXPECT_TRUE(Endpoint::Find(kClass, "", &pid));
  EXPECT_EQ(pid, owner.pid());
  EXPECT_TRUE(Endpoint::Find(kClass, "Owner Title"));
  EXPECT_FALSE(Endpoint::Find(kClass, "Other Title"));

  // The second serve of a live class is refused.
  EXPECT_FALSE(Endpoint::Serve(kClass, "", {}));

  // Sends return after the handler ran, so the log is complete at once.
  std::string bytes("/type:101 /file:a|b\0\n", 21);
  ASSERT_TRUE(Endpoint::SendCopyData(kClass, bytes));
  ASSERT_TRUE(Endpoint::SendActivate(kClass));
  // The log records each message in the order it arrived.
  EXPECT_EQ(ReadFile(log), "copydata 2f747970653a313031202f66696c653a617c62000a\nactivate\n");

  ASSERT_TRUE(Endpoint::SendClose(kClass));
  int code = -1;
  ASSERT_TRUE(platform::WaitProcess(owner.pid(), 10000, &code));
  // A close message makes the helper exit with code 0.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile(log),
            "copydata 2f747970653a313031202f66696c653a617c62000a\nactivate\nclose\n");
  EXPECT_FALSE(Endpoint::Find(kClass));
}

TEST(Endpoint, StaleSocketOfKilledOwnerCountsAsAbsentAndIsReplaced) {
  std::string log = testsupport::TestRoot() + "/endpoint.log";
  {
    HelperProcess owner({"serve", kClass, "", log});
    ASSERT_TRUE(WaitUntil([] { return Endpoint::Find(kClass); }));
    // The owner is killed, so its cleanup never runs.
    ASSERT_TRUE(platform::TerminateProcess(owner.pid()));
  }
  std::string socketPath = platform::RuntimeFolder() + "/" + kClass + ".sock";
  ASSERT_EQ(access(socketPath.c_str(), F_OK), 0) << "a killed owner leaves its socket file";
  // The socket file is still present, but with no live owner behind it Find reports the class as
  // absent.
  EXPECT_FALSE(Endpoint::Find(kClass));

  std::string received;
  platform::EndpointHandlers handlers;
  handlers.onCopyData = [&](const std::string& b) { received = b; };
  auto mine = Endpoint::Serve(kClass, "", handlers);
  ASSERT_TRUE(mine);
  int pid = 0;
  EXPECT_TRUE(Endpoint::Find(kClass, "", &pid));
  EXPECT_EQ(pid, getpid());
  EXPECT_TRUE(Endpoint::SendCopyData(kClass, "again"));
  EXPECT_EQ(received, "again");

  mine.reset();
  // Destroying the endpoint removes its socket file.
  EXPECT_NE(access(socketPath.c_str(), F_OK), 0);
  EXPECT_FALSE(Endpoint::Find(kClass));
}

TEST(Endpoint, SurvivesPeerThatSendsGarbageAndHandlerThatDestroysIt) {
  std::unique_ptr<Endpoint> endpoint;
  platform::EndpointHandlers handlers;
  // The close handler destroys the very endpoint that invoked it.
  handlers.onClose = [&] { endpoint.reset(); };
  endpoint = Endpoint::Serve("self-closing", "", handlers);
  ASSERT_TRUE(endpoint);

  // A frame announcing more than the limit: the owner drops the connection.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = platform::RuntimeFolder() + "/self-closing.sock";
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Two 32-bit header words; the second announces a length of 0xffffffff, beyond the limit.
  uint32_t header[2] = {2, 0xffffffffu};
  ASSERT_EQ(write(fd, header, sizeof header), static_cast<ssize_t>(sizeof header));
  char byte;
  // A read returning 0 is end of file: the owner closed the connection.
  EXPECT_EQ(read(fd, &byte, 1), 0);
  close(fd);

  // After the garbage frame the endpoint still serves and takes the close message.
  EXPECT_TRUE(Endpoint::SendClose("self-closing"));
  EXPECT_TRUE(WaitUntil([] { return !Endpoint::Find("self-closing"); }));
}

TEST(Endpoint, WorksWhenTheSocketPathIsLongerThanAnAddressHolds) {
  std::string deep = testsupport::TestRoot();
  // Nests folders until the runtime path reaches 120 characters, so the full socket path is longer
  // than sun_path holds.
  while (deep.size() < 120) {
    deep += "/deeper-folder";
    mkdir(deep.c_str(), 0700);
  }
  setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  std::string received;
  platform::EndpointHandlers handlers;
  handlers.onCopyData = [&](const std::string& b) { received = b; };
  auto endpoint = Endpoint::Serve(kClass, "", handlers);
  EXPECT_TRUE(endpoint);
  EXPECT_TRUE(Endpoint::SendCopyData(kClass, "deep"));
  EXPECT_EQ(received, "deep");
  EXPECT_EQ(access((platform::RuntimeFolder() + "/" + kClass + ".sock").c_str(), F_OK), 0);
  endpoint.reset();
  // Points XDG_RUNTIME_DIR back at the suite's own runtime folder so later tests use a short path.
  setenv("XDG_RUNTIME_DIR", (testsupport::TestRoot() + "/XDG_RUNTIME_DIR").c_str(), 1);
}
