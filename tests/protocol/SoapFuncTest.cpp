// CSoapFunc against an in-process service built from the same generated code.
#include "protocol/SoapFunc.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "FreePort.h"
#include "protocol/ServiceNamespaces.h"
#include "soapH.h"

namespace {

// Answers "<operation>:<cReq>" ("<null>" when the element was left out);
// the request "slow" makes the handler take longer than the client waits.
int Echo(soap* ctx, const char* op, const char* cReq, char*& sRes) {
  // The 4-second sleep is well inside the service's own 10 s receive and send time-outs, so only
  // the client side can give up on a "slow" call.
  if (cReq && std::string(cReq) == "slow") std::this_thread::sleep_for(std::chrono::seconds(4));
  // A left-out element arrives as a null cReq, which is how getConvertStatus's call comes back as
  // "status:<null>".
  const std::string text = std::string(op) + ":" + (cReq ? cReq : "<null>");
  // The answer is allocated in the gSOAP context, so it stays valid after Echo returns and is
  // released by soap_destroy/soap_end in the service loop after the reply is sent.
  sRes = soap_strdup(ctx, text.c_str());
  return SOAP_OK;
}

}  // namespace

// The generated dispatcher reaches these by name; each passes its own tag so a test can tell which
// operation answered.
int ns2__getCountPage(soap* s, char* cReq, char*& sRes) { return Echo(s, "count", cReq, sRes); }
int ns2__checkPassword(soap* s, char* cReq, char*& sRes) { return Echo(s, "check", cReq, sRes); }
int ns2__startConvert(soap* s, char* cReq, char*& sRes) { return Echo(s, "start", cReq, sRes); }
int ns2__getConvertStatus(soap* s, char* cReq, char*& sRes) {
  return Echo(s, "status", cReq, sRes);
}

namespace {

class LoopbackService {
 public:
  LoopbackService() {
    soap_init1(&soap_, SOAP_IO_DEFAULT);
    soap_set_namespaces(&soap_, namespaces);
    // accept waits at most 1 s, so the loop sees stop_ within about a second plus any request in
    // progress, which bounds the destructor's join.
    soap_.accept_timeout = 1;
    soap_.recv_timeout = 10;
    soap_.send_timeout = 10;
    soap_.bind_flags = SO_REUSEADDR;
    // Port 0 lets the kernel pick a free port; if the bind fails, port_ stays 0 and no thread
    // starts, which the loopback test asserts against.
    if (!soap_valid_socket(soap_bind(&soap_, "127.0.0.1", 0, 100))) return;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // Reads back the port the kernel chose for the listening socket.
    getsockname(soap_.master, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        // A timed-out accept gives an invalid socket and the loop simply checks stop_ again.
        if (!soap_valid_socket(soap_accept(&soap_))) continue;
        soap_serve(&soap_);
        // Frees this request's decoded data and temporary allocations before the next connection
        // reuses the context.
        soap_destroy(&soap_);
        soap_end(&soap_);
      }
    });
  }
  // soap_done comes after the join so the context is not torn down while the thread still uses it;
  // with no thread (failed bind) there is nothing to join.
  ~LoopbackService() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    soap_done(&soap_);
  }
  int port() const { return port_; }

 private:
  soap soap_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Records each log line CSoapFunc sends to the sink while the capture exists; the mutex covers
// calls made from more than one thread.
struct LogCapture {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> lines;  // function, text
  LogCapture() {
    CSoapFunc::SetLogSink([this](const char* function, int, const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex);
      lines.emplace_back(function, text);
    });
  }
  // Clears the sink so later calls do not write into a destroyed capture.
  ~LogCapture() { CSoapFunc::SetLogSink(nullptr); }
};

}  // namespace

TEST(SoapFunc, EndpointNamesLocalhostAndThePort) {
  CSoapFunc::SetPort(18000);
  EXPECT_EQ(CSoapFunc::Endpoint(), "http://localhost:18000");
}

TEST(SoapFunc, EachOperationReachesALoopbackServerThroughLocalhost) {
  LoopbackService service;
  ASSERT_NE(service.port(), 0);
  CSoapFunc::SetPort(service.port());
  std::string out;
  // The CR LF must come back unchanged, showing the request text is carried as-is.
  ASSERT_EQ(CSoapFunc::getCountPage("QUJD\r\n", &out), 0);
  EXPECT_EQ(out, "count:QUJD\r\n");
  ASSERT_EQ(CSoapFunc::checkPassword("x", &out), 0);
  EXPECT_EQ(out, "check:x");
  ASSERT_EQ(CSoapFunc::startConvert("y", &out), 0);
  EXPECT_EQ(out, "start:y");
  // The status call sends no request text at all.
  ASSERT_EQ(CSoapFunc::getConvertStatus(&out), 0);
  EXPECT_EQ(out, "status:<null>");
}

// Each thread makes 40 calls; a call counts as wrong when it fails or its answer does not carry
// that thread's own request text.
TEST(SoapFunc, TwoThreadsMayCallAtTheSameTime) {
  LoopbackService service;
  CSoapFunc::SetPort(service.port());
  std::atomic<int> wrong{0};
  auto caller = [&](const std::string& tag) {
    for (int i = 0; i < 40; ++i) {
      std::string out;
      const std::string req = tag + std::to_string(i);
      if (CSoapFunc::getCountPage(req, &out) != 0 || out != "count:" + req) ++wrong;
    }
  };
  std::thread a(caller, "a"), b(caller, "b");
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}

// FreeLoopbackPort gives a port nothing listens on, so the connection is refused at once; out
// starts as "kept" to show a failed call leaves it untouched.
TEST(SoapFunc, NoServerFailsAtOnceWithOneLogLine) {
  LogCapture log;
  CSoapFunc::SetPort(testsupport::FreeLoopbackPort());
  std::string out = "kept";
  const auto start = std::chrono::steady_clock::now();
  const int rc = CSoapFunc::getCountPage("x", &out);
  EXPECT_NE(rc, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(out, "kept");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, "CSoapFunc::getCountPage");
  EXPECT_EQ(log.lines[0].second.rfind("soap error:" + std::to_string(rc) + ",", 0), 0u)
      << log.lines[0].second;
  EXPECT_EQ(log.lines[0].second.back(), '\n');
}

// "slow" holds the handler for 4 s, so the client's own time-out must end the call; the service
// thread is still sleeping when the test ends, and the destructor's join waits for it.
TEST(SoapFunc, ASlowAnswerEndsInATimeOut) {
  LoopbackService service;
  CSoapFunc::SetPort(service.port());
  LogCapture log;
  std::string out;
  EXPECT_NE(CSoapFunc::checkPassword("slow", &out), 0);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, "CSoapFunc::checkPassword");
}
