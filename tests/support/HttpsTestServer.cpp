/*
 * Runs a python HTTPS server as a child process for tests, and makes the self-signed certificates
 * it serves. MakeTestCertificate must first have written folder/<name>.pem and .key under the name
 * a server is built on. The constructor spawns the script and waits for it to publish its port in
 * a file. The destructor stops the child and reaps it. Port 0 marks a server that never came up.
 */
#include "HttpsTestServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace texavo::testing {

namespace fs = std::filesystem;

// Builds one shell command for openssl: an unencrypted P-256 key and a certificate valid two days.
// Paths are single-quoted and all output is discarded, so only the exit status reports success.
bool MakeTestCertificate(const fs::path& folder, const std::string& name,
                         const std::string& subjectAltName) {
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
      " -subj /CN=texavo-test -addext subjectAltName=" +
      subjectAltName + " -keyout '" + (folder / (name + ".key")).string() + "' -out '" +
      (folder / (name + ".pem")).string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

HttpsTestServer::HttpsTestServer(const fs::path& folder, const std::string& certificate,
                                 const fs::path& site) {
  const fs::path portFile = folder / (certificate + ".port");
  std::vector<std::string> args = {"python3", TEXAVO_HTTPS_SERVER_SCRIPT,
                                   (folder / (certificate + ".pem")).string(),
                                   (folder / (certificate + ".key")).string(), portFile.string()};
  if (!site.empty()) args.push_back(site.string());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay alive until posix_spawnp has used
  // them.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // A failed spawn sets pid_ to -1, which skips the wait below and makes the destructor return at
  // once.
  if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  // Up to 30 s: on a loaded machine python and its ssl module start slowly.
  for (int i = 0; i < 1200 && pid_ > 0 && !fs::exists(portFile); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  // When no readable port file appeared, port_ stays 0 and Running() reports false.
  std::ifstream(portFile) >> port_;
}

// SIGTERM is followed by waitpid, so the child has exited and been reaped before the object is
// gone.
HttpsTestServer::~HttpsTestServer() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

std::string HttpsTestServer::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace texavo::testing
