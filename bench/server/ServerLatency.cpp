// Round-trip latency of getConvertStatus and of getCountPage on a 300-page PDF,
// each call a new connection as the front end makes it. The server is started
// privately (see ServerHarness.h) from the folder of this program, or from
// TEXAVO_SERVER_BIN.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ServerHarness.h"
#include "platform/KnownFolders.h"
#include "protocol/Base64.h"
#include "protocol/Messages.h"
#include "protocol/SoapFunc.h"

namespace {

bool Measure(const char* name, int calls, const std::function<int()>& call) {
  // Warm-up calls are not timed and their results are ignored.
  for (int i = 0; i < 20; ++i) call();  // warm-up
  std::vector<double> ms;
  ms.reserve(calls);
  for (int i = 0; i < calls; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // The first failing call ends the measurement without printing percentiles.
    if (call() != 0) {
      std::fprintf(stderr, "%s: call %d failed\n", name, i);
      return false;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  // Percentiles take the sorted sample at index q * (n - 1), rounded down; with 2000 calls p99 is
  // element 1979.
  auto at = [&](double q) { return ms[static_cast<size_t>(q * (ms.size() - 1))]; };
  std::printf("%-28s calls=%5d  p50=%7.3f ms  p99=%7.3f ms  max=%7.3f ms\n", name, calls, at(0.5),
              at(0.99), ms.back());
  return true;
}

}  // namespace

int main() {
  // A TEXAVO_SERVER_BIN already in the environment is kept.
  if (!std::getenv("TEXAVO_SERVER_BIN")) {
    setenv("TEXAVO_SERVER_BIN", (platform::ExecutableFolder() + "/LumraOrrenPDF").c_str(), 1);
  }
  ServerHarness server;
  if (!server.StartServing()) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  // The port must be set before the first call.
  CSoapFunc::SetPort(server.Port());

  std::string out;
  if (!Measure("getConvertStatus", 2000, [&] { return CSoapFunc::getConvertStatus(&out); })) {
    return 1;
  }

  const std::string pdf = server.Files() + "/300-pages.pdf";
  WritePdf(pdf, 300);
  // The request is encoded once, outside the timed calls, so only the round trip is measured.
  const std::string request =
      protocol::EncodeBase64(protocol::WriteBody(protocol::FileRequest{pdf, ""}), false);
  if (!Measure("getCountPage (300 pages)", 500, [&] {
        const int rc = CSoapFunc::getCountPage(request, &out);
        protocol::PageCountResponse r;
        protocol::ReadBody(protocol::DecodeBase64(out), &r);
        // A successful call with a wrong page count still counts as a failure (-1).
        return rc != 0 ? rc : (r.countPage == 300 ? 0 : -1);
      })) {
    return 1;
  }
  return 0;
}
