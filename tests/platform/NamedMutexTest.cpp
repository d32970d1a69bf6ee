#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "TestSupport.h"
#include "platform/KnownFolders.h"
#include "platform/NamedMutex.h"
#include "platform/Process.h"

using platform::NamedMutex;
using testsupport::HelperProcess;
using testsupport::WaitUntil;

namespace {

// The front end's name: braces and dashes are kept as they are.
const std::string kName = "{fp52ipz3799179-hzuk09k6960819IZTQST-UOVC}";

std::string HoldersFolder() { return platform::RuntimeFolder() + "/" + kName + ".holders"; }

}  // namespace

TEST(NamedMutex, HeldByChildUntilKilledAndSharedWithIt) {
  EXPECT_FALSE(NamedMutex::Exists(kName));

  HelperProcess child({"hold-mutex", kName});
  ASSERT_GT(child.pid(), 0);
  ASSERT_TRUE(WaitUntil([] { return NamedMutex::Exists(kName); }));

  // A second holder joins while the child holds it.
  bool existed = false;
  auto mine = NamedMutex::Create(kName, &existed);
  ASSERT_TRUE(mine);
  EXPECT_TRUE(existed);
  EXPECT_EQ(testsupport::ListFolder(HoldersFolder()).size(), 2u);

  // SIGKILL gives no chance to clean up: the lock dies with the process.
  ASSERT_TRUE(platform::TerminateProcess(child.pid()));
  EXPECT_TRUE(NamedMutex::Exists(kName));  // still ours
  mine.reset();
  EXPECT_FALSE(NamedMutex::Exists(kName));

  // The killed child's file is stale: the next creator removes it.
  EXPECT_EQ(testsupport::ListFolder(HoldersFolder()).size(), 1u);
  auto again = NamedMutex::Create(kName, &existed);
  ASSERT_TRUE(again);
  EXPECT_FALSE(existed);
  EXPECT_EQ(testsupport::ListFolder(HoldersFolder()),
            std::vector<std::string>{std::to_string(getpid())});
}

TEST(NamedMutex, TwoHoldersInOneProcessAndOutsideFlock) {
  bool existed = true;
  auto first = NamedMutex::Create("two holders", &existed);
  ASSERT_TRUE(first);
  EXPECT_FALSE(existed);
  auto second = NamedMutex::Create("two holders", &existed);
  ASSERT_TRUE(second);
  EXPECT_TRUE(existed);
  first.reset();
  EXPECT_TRUE(NamedMutex::Exists("two holders"));
  second.reset();
  EXPECT_FALSE(NamedMutex::Exists("two holders"));

  // Tools outside the programs hold the mutex with a plain flock on a file of
  // the holders folder (the name maps ' ' to '_').
  std::string file = platform::RuntimeFolder() + "/two_holders.holders/tool";
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_TRUE(NamedMutex::Exists("two holders"));
  close(fd);
  EXPECT_FALSE(NamedMutex::Exists("two holders"));
}
