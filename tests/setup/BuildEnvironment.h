#pragma once
// The variables the build gives a test program ("NAME=value;NAME=value" in
// SETUP_TEST_ENVIRONMENT): the offscreen platform, the screenshot folder and
// the paths of the programs under test.
#include <cstdlib>
#include <sstream>
#include <string>

namespace setuptest {

inline void UseBuildEnvironment() {
#ifdef SETUP_TEST_ENVIRONMENT
  std::istringstream entries(SETUP_TEST_ENVIRONMENT);
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) {
      ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
  }
#endif
}

}  // namespace setuptest
