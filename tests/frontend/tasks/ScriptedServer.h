#pragma once
// A conversion server inside the test binary: the generated SOAP dispatcher on
// a loopback port, answering from a script instead of converting.
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Messages.h"

namespace texavo::test {

struct Script {
  // Status answers in order; the last one repeats once the queue is empty.
  std::deque<protocol::StatusResponse> statuses;
  // Page-count answers in order; the last one repeats.
  std::deque<protocol::PageCountResponse> pageCounts;
  bool refuseConvert = false;  // startConvert answers with a fault
  std::string rawStatus;       // when set, sent as the status answer as it is
  std::string rawPageCount;    // when set, sent as the page-count answer as it is
  // Between jobs (before the first startConvert, and after a status that
  // ended a job) the status repeats the last one without taking from the
  // queue, as a real server's does; at first an idle server's, or with
  // orphanedJob one that still converts a job nobody waits for.
  bool orphanedJob = false;
  // startConvert makes the output the real server would name (an image
  // folder with one page for docType 4), so that a scripted success has one.
  bool writesOutput = true;
};

class ScriptedServer {
 public:
  ScriptedServer();  // serves on a free loopback port until destroyed
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return port_; }
  void SetScript(Script script);
  std::vector<protocol::ConversionRequest> ConvertRequests();
  std::vector<protocol::FileRequest> PageCountRequests();
  int ConvertCalls();

  // Called by the SOAP handlers.
  static ScriptedServer* current;
  std::string OnGetCountPage(const char* cReq);
  bool OnStartConvert(const char* cReq);
  std::string OnGetConvertStatus();

 private:
  void Serve();

  std::mutex mutex_;
  Script script_;
  std::vector<protocol::ConversionRequest> convertRequests_;
  std::vector<protocol::FileRequest> pageRequests_;
  int convertCalls_ = 0;
  bool betweenJobs_ = true;
  protocol::StatusResponse lastStatus_;
  std::atomic<bool> stop_{false};
  int port_ = 0;
  void* soap_ = nullptr;
  std::thread thread_;
};

// A port on which nothing listens.
int ClosedPort();

}  // namespace texavo::test
