#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "OrrenConverterApp.h"

namespace {

// Text recognition runs one page per core, and the recognition engine would
// add OpenMP threads of its own to every page: on a machine with few cores
// they spin against each other, costing three times the processor time for
// the same pages. The OpenMP runtime reads its limit only when it is loaded,
// before main, so the server starts itself once more with the limit set. A
// limit given by the user is kept; if the program cannot be started again,
// this process serves as it is.
void RestartWithOneOpenMpThread(char** argv) {
  if (std::getenv("OMP_THREAD_LIMIT") != nullptr) return;
  // The program itself, not /proc/self/exe: the process name must stay the
  // program's, which is how the front end finds its server.
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return;
  self[length] = '\0';
  if (setenv("OMP_THREAD_LIMIT", "1", 1) != 0) return;
  execv(self, argv);
  unsetenv("OMP_THREAD_LIMIT");
}

}  // namespace

// The process ends without running destructors: a service thread given up by
// StopWait, or a job still converting, may hold objects that static
// destruction would pull away from under them.
int main(int /*argc*/, char** argv) {
  RestartWithOneOpenMpThread(argv);
  COrrenConverterApp app;
  const int code = app.InitInstance();
  std::fflush(nullptr);
  std::_Exit(code);
}
