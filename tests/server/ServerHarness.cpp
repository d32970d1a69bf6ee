/*
 * Builds a private, throw-away installation of the server for one test and supplies small socket,
 * fixture-file and process helpers. The constructor makes a temporary root, points HOME, the XDG
 * folders and TMPDIR into it, copies the program and any built libraries in, writes Config.ini
 * with a free port, creates the log switch file and takes the front end's named mutex. Tests then
 * call Start or StartServing, talk to Port and read Log; the destructor ends every started
 * process, drops the mutex and removes the root. Because setenv changes the whole test process's
 * environment, two harnesses alive at once would overwrite each other's variables.
 */
#include "ServerHarness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "PdfBuilder.h"
#include "platform/Endpoint.h"
#include "platform/Process.h"
#include "protocol/Base64.h"
#include "protocol/Contract.h"

namespace fs = std::filesystem;

namespace {

// An unset variable reads as "".
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Empty or missing paths are skipped, so a library that was not built is simply absent from the
// layout, which HasToolKit reports; an existing copy is overwritten.
void CopyInto(const fs::path& file, const std::string& folder) {
  if (file.empty() || !fs::exists(file)) return;
  fs::copy_file(file, fs::path(folder) / file.filename(), fs::copy_options::overwrite_existing);
}

}  // namespace

ServerHarness::ServerHarness() {
  const std::string program = Env("TEXAVO_SERVER_BIN");
  if (program.empty()) throw std::runtime_error("TEXAVO_SERVER_BIN is not set");
  // The temporary folder the test process started with (each harness points
  // TMPDIR into its own root, which it removes at the end).
  static const std::string base = Env("TMPDIR").empty() ? "/tmp" : Env("TMPDIR");
  std::string tmpl = base + "/orren-test-XXXXXX";
  // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own buffer is passed;
  // on success tmpl holds the new folder's name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  for (const char* sub : {"home", "run", "data", "config", "tmp", "files", "server/plugins/sd"}) {
    fs::create_directories(root_ + "/" + sub);
  }
  // Owner-only access, as expected of an XDG runtime folder.
  chmod((root_ + "/run").c_str(), 0700);
  setenv("HOME", (root_ + "/home").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
  setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
  setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);

  const std::string server = root_ + "/server";
  CopyInto(program, server);
  // The libraries are built beside the program.
  const fs::path built = fs::path(program).parent_path();
  CopyInto(built / "libpdfsdk.so", server + "/plugins/sd");
  CopyInto(built / "libMarrowKit.so", server + "/plugins/sd");

  port_ = FreeLoopbackPort();
  // The port is written as the Base64 of its decimal text, the form the server logs back as g_port
  // in the lifetime tests.
  std::ofstream(server + "/Config.ini")
      << "[Config]\nport=" << protocol::EncodeBase64(std::to_string(port_), false) << "\n";

  // Logging on: the test reads the server's log lines.
  fs::create_directories(root_ + "/data/LumraTexavo/Log");
  // An empty file is enough: its presence switches logging on, and removing it leaves the log
  // empty.
  std::ofstream(root_ + "/data/LumraTexavo/Log/log.lib");

  bool existed = false;
  // While this process holds the mutex the server sees a front end; ReleaseFrontEnd resets it,
  // after which the lifetime tests expect the server to exit 1.
  frontEnd_ = platform::NamedMutex::Create(protocol::kFrontEndMutex, &existed);
}

ServerHarness::~ServerHarness() {
  // A zero wait only checks whether the process already ended; a live one is terminated and given
  // up to 5 s to be reaped.
  for (int pid : pids_) {
    if (!platform::WaitProcess(pid, 0)) {
      platform::TerminateProcess(pid);
      platform::WaitProcess(pid, 5000);
    }
  }
  frontEnd_.reset();
  std::error_code ec;
  // Any value of TEXAVO_KEEP_TEST_ROOT, even an empty one, keeps the folder; removal errors go
  // into ec and are ignored.
  if (!std::getenv("TEXAVO_KEEP_TEST_ROOT")) fs::remove_all(root_, ec);
}

int ServerHarness::Start() {
  const int pid = platform::StartProcess(root_ + "/server/LumraOrrenPDF", {});
  // Every started pid is kept so the destructor ends second servers too, and Pid() reports the
  // first.
  if (pid > 0) pids_.push_back(pid);
  return pid;
}

bool ServerHarness::WaitForEndpoint(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Polls every 50 ms; a timeout of 0 or less returns false without looking.
  while (std::chrono::steady_clock::now() < end) {
    if (platform::Endpoint::Find(protocol::kServerWindowClass)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool ServerHarness::HasToolKit() const {
  return fs::exists(root_ + "/server/plugins/sd/libMarrowKit.so");
}

bool ServerHarness::StartServing() { return Start() > 0 && WaitForEndpoint(10000); }

int ServerHarness::WaitExit(int pid, int timeoutMs) {
  int code = 0;
  return platform::WaitProcess(pid, timeoutMs, &code) ? code : -1000;
}

std::string ServerHarness::Log() const {
  return ReadFile(root_ + "/data/LumraTexavo/Log/OrrenConverter.txt");
}

int ConnectLoopback(int port, int receiveTimeoutMs) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The time-out is split into seconds and microseconds: 2500 ms gives {2, 500000}.
  timeval tv{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  close(fd);
  return -1;
}

std::string PostRaw(int port, const std::string& contentType, const std::string& body) {
  const int fd = ConnectLoopback(port, 10000);
  std::string answer;
  if (fd >= 0) {
    const std::string request = "POST / HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
                                "\r\nContent-Type: " + contentType +
                                "\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
    // MSG_NOSIGNAL keeps a server that already closed the connection from raising SIGPIPE in the
    // test process.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    // Reads until the server closes, as Connection: close asks, or until the 10 s receive
    // time-out, keeping whatever arrived.
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
    close(fd);
  }
  return answer;
}

void WritePdf(const std::string& path, int pages) {
  std::vector<std::string> objects;
  std::string kids;
  // Page i is object 4+2i and its content stream 5+2i, after catalog 1, pages tree 2 and font 3;
  // for 3 pages the kids are 4, 6, 8 and the contents 5, 7, 9, which assumes objects are numbered
  // from 1 in the order pushed.
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pages; ++i) {
    const std::string content = "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(i + 1) + ") Tj ET";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
        "<< /F1 3 0 R >> >> /Contents " +
        std::to_string(5 + 2 * i) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  std::ofstream(path, std::ios::binary) << testsupport::AssemblePdf("%PDF-1.4\n", objects);
}

void WriteBmp(const std::string& path, int w, int h) {
  // Rows are padded to a multiple of 4 bytes: 20 pixels take 60 bytes, 21 pixels take 63 rounded
  // up to 64.
  const int row = (w * 3 + 3) & ~3;
  // 54 is the 14-byte file header plus the 40-byte info header.
  const uint32_t size = 54 + row * h;
  std::string bmp(size, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  // A positive height means the rows are stored bottom-up.
  put32(22, h);
  bmp[26] = 1;
  bmp[28] = 24;
  put32(34, row * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = 54 + y * row + x * 3;
      // Bytes are blue, green, red: blue rises across each row, green up the image, red stays at
      // 128.
      bmp[at] = static_cast<char>(x * 255 / w);
      bmp[at + 1] = static_cast<char>(y * 255 / h);
      bmp[at + 2] = static_cast<char>(128);
    }
  }
  std::ofstream(path, std::ios::binary) << bmp;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
  const int pid = platform::StartProcess(program, args);
  int code = -1;
  // -1 both when the process could not start and when it has not ended within 60 s.
  if (pid <= 0 || !platform::WaitProcess(pid, 60000, &code)) return -1;
  return code;
}
