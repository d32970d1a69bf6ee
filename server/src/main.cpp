#include <cstdio>
#include <cstdlib>

#include "OrrenConverterApp.h"

// The process ends without running destructors: a service thread given up by
// StopWait, or a job still converting, may hold objects that static
// destruction would pull away from under them.
int main() {
  COrrenConverterApp app;
  const int code = app.InitInstance();
  std::fflush(nullptr);
  std::_Exit(code);
}
