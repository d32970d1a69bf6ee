/*
 * Records the server's listening port as decimal text in a file of the runtime folder and reads it
 * back, writing through a per-process temporary file that is renamed over the target.
 */
#include "protocol/ServerPort.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/KnownFolders.h"

namespace protocol {

std::string ServerPortFile() {
  const std::string root = platform::RuntimeFolder();
  return root.empty() ? std::string() : root + "/LumraOrrenPDF.port";
}

bool WriteServerPort(int port) {
  const std::string path = ServerPortFile();
  if (path.empty()) return false;
  const std::string temporary = path + "." + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << port << '\n';
    if (!out.flush()) return false;
  }
  // Rename replaces the file whole, so a reader sees either the old content or the new.
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

int ReadServerPort() {
  const std::string path = ServerPortFile();
  if (path.empty()) return 0;
  std::ifstream in(path);
  int port = 0;
  // Text that is not a number, or falls outside 1-65535, reads as 0, the same as no file.
  if (!(in >> port) || port < 1 || port > 65535) return 0;
  return port;
}

}  // namespace protocol
