// Stands in for the conversion server where a test checks how it is started:
// appends its pid to $TEXAVO_FAKE_SERVER_LOG and idles until killed (at most a
// minute, so a lost one cannot linger).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main() {
  if (const char* log = std::getenv("TEXAVO_FAKE_SERVER_LOG")) {
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      const std::string line = std::to_string(::getpid()) + "\n";
      if (::write(fd, line.data(), line.size()) < 0) return 1;
      ::close(fd);
    }
  }
  ::sleep(60);
  return 0;
}
