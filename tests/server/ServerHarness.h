#pragma once
// A private LumraOrrenPDF for one test: its own HOME, XDG folders, TMPDIR and
// runtime folder, a free port, and a server folder laid out like the package:
//   <root>/server/LumraOrrenPDF            (a copy of the built program)
//   <root>/server/Config.ini               ([Config] port=<Base64 of the port>)
//   <root>/server/plugins/sd/libpdfsdk.so, libMarrowKit.so (copies)
// The program is named by TEXAVO_SERVER_BIN (set by CTest); the libraries are
// taken from the program's build folder. TEXAVO_KEEP_TEST_ROOT=1 keeps the
// folder (logs, outputs) after the test.
#include <memory>
#include <string>
#include <vector>

#include "FreePort.h"
#include "platform/NamedMutex.h"
#include "protocol/Contract.h"


class ServerHarness {
 public:
  ServerHarness();
  ~ServerHarness();

  const std::string& Root() const { return root_; }
  std::string Files() const { return root_ + "/files"; }  // for fixtures and outputs
  int Port() const { return port_; }
  bool HasToolKit() const;  // libMarrowKit.so was built and laid out

  // The front end's mutex, held by this test process from construction on.
  void ReleaseFrontEnd() { frontEnd_.reset(); }

  // Starts a server process; -1 when it could not be started.
  int Start();
  // Waits for the server's endpoint (the port is bound once it exists).
  bool WaitForEndpoint(int timeoutMs);
  // Starts the server and waits for its endpoint; true when it serves.
  bool StartServing();
  // Exit code of a started server within timeoutMs, or -1000 when still running.
  int WaitExit(int pid, int timeoutMs);
  int Pid() const { return pids_.empty() ? -1 : pids_.front(); }

  std::string Log() const;  // the server's log text so far

 private:
  std::string root_;
  int port_ = 0;
  std::unique_ptr<platform::NamedMutex> frontEnd_;
  std::vector<int> pids_;
};

using testsupport::FreeLoopbackPort;
// A TCP connection to 127.0.0.1:port with that receive time-out; -1 when
// refused.
int ConnectLoopback(int port, int receiveTimeoutMs);
// A raw HTTP POST of body to 127.0.0.1:port; the whole answer ("" when the
// server closed the connection without one).
std::string PostRaw(int port, const std::string& contentType, const std::string& body);
// A small PDF with `pages` pages, each with a line of text "Page <n>".
void WritePdf(const std::string& path, int pages);
// A 24-bit BMP of w x h pixels.
void WriteBmp(const std::string& path, int w, int h);
std::string ReadFile(const std::string& path);
// Runs a program with arguments, waits; its exit code.
int RunProgram(const std::string& program, const std::vector<std::string>& args);
