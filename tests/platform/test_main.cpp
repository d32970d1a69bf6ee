// Every test process gets its own HOME, TMPDIR and XDG folders so it never meets
// a real instance or the user's files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace testsupport {
namespace {
std::string g_root;
}
const std::string& TestRoot() { return g_root; }
}  // namespace testsupport

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/platform-test-XXXXXX";
  if (!mkdtemp(pattern.data())) return 2;
  testsupport::g_root = pattern;
  for (const char* var :
       {"HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
    std::string dir = pattern + "/" + var;
    mkdir(dir.c_str(), 0700);
    setenv(var, dir.c_str(), 1);
  }
  unsetenv("XDG_DESKTOP_DIR");
  int rc = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return rc;
}
