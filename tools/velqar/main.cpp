// Velqar: the usage reporter. Appends the record it receives as its only
// argument, and a line feed, to "usage.log" in the application-data folder.
// Nothing is sent anywhere.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/KnownFolders.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: Velqar <record>\n");
    return 2;
  }
  const std::string folder = platform::AppDataFolder() + "/Lumra Software/LumraTexavo";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = folder + "/usage.log";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror(path.c_str());
    return 1;
  }
  // One write per record, so reporters running at the same time never
  // interleave their lines.
  const std::string line = std::string(argv[1]) + "\n";
  ssize_t written;
  do {
    written = ::write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  ::close(fd);
  return written == static_cast<ssize_t>(line.size()) ? 0 : 1;
}
