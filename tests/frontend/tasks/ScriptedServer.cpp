/*
 * Runs a gSOAP server on one thread inside the test process. The constructor binds a loopback
 * socket on a port the system picks and starts Serve, which accepts and dispatches one request per
 * connection until the destructor sets stop_. The handlers at the end reach the instance through
 * the static current pointer and call its On methods. Under mutex_, these record each decoded
 * request and return base64 answers taken from the script. Status answers follow a small state
 * machine: between jobs the last status repeats, and during a job the scripted queue is consumed.
 */
#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <stdexcept>

#include "FreePort.h"
#include "TestSupport.h"
#include "protocol/Base64.h"
#include "protocol/ServiceNamespaces.h"
#include "soapH.h"

namespace texavo::test {

ScriptedServer* ScriptedServer::current = nullptr;

namespace {

// Reads back the port the system assigned when the socket was bound to port 0.
int BoundPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

char* Copy(soap* ctx, const std::string& text) { return soap_strdup(ctx, text.c_str()); }

// What the real server would write for request.
void WriteOutput(const protocol::ConversionRequest& request) {
  // Maps server docType codes to extensions; any code other than 4 that is missing here writes
  // nothing.
  static const std::map<int, const char*> kExtensions = {{0, ".rtf"}, {1, ".docx"}, {5, ".xlsx"},
                                                         {6, ".xml"}, {8, ".pptx"}, {11, ".pdf"}};
  // With no slash, npos + 1 wraps to 0 and the whole path is kept; with no dot, rfind gives npos
  // and substr keeps the whole name.
  std::string title = request.filePath.substr(request.filePath.find_last_of('/') + 1);
  title = title.substr(0, title.rfind('.'));
  std::string folder = request.outPath;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (request.docType == 4) {
    while (!title.empty() && title.back() == ' ') title.pop_back();
    std::filesystem::create_directories(folder + title);
    WriteFile(folder + title + "/" + title + "_1.png");
  } else if (const auto found = kExtensions.find(request.docType); found != kExtensions.end()) {
    WriteFile(folder + title + found->second);
  }
}

}  // namespace

int ClosedPort() { return testsupport::FreeLoopbackPort(); }

ScriptedServer::ScriptedServer() {
  soap* ctx = soap_new1(SOAP_IO_DEFAULT);
  soap_set_namespaces(ctx, namespaces);
  ctx->accept_timeout = -50000;  // 50 ms, so that the destructor is not kept waiting
  ctx->recv_timeout = 3;
  ctx->send_timeout = 3;
  ctx->bind_flags = SO_REUSEADDR;
  // Port 0 lets the system pick a free port; 100 is the listen backlog.
  if (!soap_valid_socket(soap_bind(ctx, "127.0.0.1", 0, 100))) {
    soap_free(ctx);
    throw std::runtime_error("scripted server: bind failed");
  }
  port_ = BoundPort(ctx->master);
  soap_ = ctx;
  // current is set before the thread starts, so no handler can run before it points here.
  current = this;
  thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
  stop_ = true;
  // Serve rechecks stop_ after each 50 ms accept timeout, so an idle server's join returns
  // quickly.
  thread_.join();
  current = nullptr;
  soap* ctx = static_cast<soap*>(soap_);
  soap_destroy(ctx);
  soap_end(ctx);
  soap_free(ctx);
}

void ScriptedServer::Serve() {
  soap* ctx = static_cast<soap*>(soap_);
  while (!stop_) {
    // A timed-out accept yields an invalid socket; looping back rechecks stop_.
    if (!soap_valid_socket(soap_accept(ctx))) continue;
    soap_serve(ctx);
    // Frees what the request allocated in the context before the next accept.
    soap_destroy(ctx);
    soap_end(ctx);
  }
}

void ScriptedServer::SetScript(Script script) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A new script between jobs starts from an idle server; one given during a
  // job goes on with it.
  if (betweenJobs_) {
    lastStatus_ = protocol::StatusResponse();
    // An orphaned job reports itself as still converting (jobStatus 1, code 301); otherwise the
    // server reports itself idle (jobStatus -1, code 0).
    lastStatus_.jobStatus = script.orphanedJob ? 1 : -1;
    lastStatus_.errorCode = script.orphanedJob ? 301 : 0;
  }
  script_ = std::move(script);
  convertRequests_.clear();
  pageRequests_.clear();
  convertCalls_ = 0;
}

std::vector<protocol::ConversionRequest> ScriptedServer::ConvertRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return convertRequests_;
}

std::vector<protocol::FileRequest> ScriptedServer::PageCountRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pageRequests_;
}

int ScriptedServer::ConvertCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return convertCalls_;
}

std::string ScriptedServer::OnGetCountPage(const char* cReq) {
  std::lock_guard<std::mutex> lock(mutex_);
  protocol::FileRequest request;
  protocol::ReadBody(protocol::DecodeBase64(cReq ? cReq : ""), &request);
  pageRequests_.push_back(request);
  // rawPageCount wins over pageCounts and is sent without any encoding.
  if (!script_.rawPageCount.empty()) return script_.rawPageCount;
  protocol::PageCountResponse answer;
  if (!script_.pageCounts.empty()) {
    answer = script_.pageCounts.front();
    // The last answer is never popped, so it repeats; an empty queue gives a default-constructed
    // answer.
    if (script_.pageCounts.size() > 1) script_.pageCounts.pop_front();
  }
  return protocol::EncodeBase64(protocol::WriteBody(answer), true);
}

bool ScriptedServer::OnStartConvert(const char* cReq) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++convertCalls_;
  // A refused call still counts in convertCalls_, but it is not recorded and leaves betweenJobs_
  // as it was.
  if (script_.refuseConvert) return false;
  protocol::ConversionRequest request;
  protocol::ReadBody(protocol::DecodeBase64(cReq ? cReq : ""), &request);
  convertRequests_.push_back(request);
  betweenJobs_ = false;
  if (script_.writesOutput) WriteOutput(request);
  return true;
}

std::string ScriptedServer::OnGetConvertStatus() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!script_.rawStatus.empty()) return script_.rawStatus;
  if (betweenJobs_) return protocol::EncodeBase64(protocol::WriteBody(lastStatus_), true);
  protocol::StatusResponse answer;
  // last is decided before popping. With statuses {A, B}, the first poll pops A, and the second
  // sends B without popping and, if B has jobStatus 2 or -1, ends the job.
  const bool last = script_.statuses.size() <= 1;
  if (!script_.statuses.empty()) {
    answer = script_.statuses.front();
    if (!last) script_.statuses.pop_front();
  }
  lastStatus_ = answer;
  // The last scripted answer ends the job when it says so (or the server
  // lost it).
  betweenJobs_ = last && (answer.jobStatus == 2 || answer.jobStatus == -1);
  return protocol::EncodeBase64(protocol::WriteBody(answer), true);
}

}  // namespace texavo::test

using texavo::test::ScriptedServer;

int ns2__getCountPage(soap* ctx, char* cReq, char*& sRes) {
  // The answer is copied into the context's memory, which soap_end in Serve frees after the reply
  // is sent.
  sRes = texavo::test::Copy(ctx, ScriptedServer::current->OnGetCountPage(cReq));
  return SOAP_OK;
}

int ns2__checkPassword(soap* ctx, char*, char*& sRes) {
  sRes = texavo::test::Copy(ctx, "");
  return SOAP_OK;
}

int ns2__startConvert(soap* ctx, char* cReq, char*& sRes) {
  if (!ScriptedServer::current->OnStartConvert(cReq)) {
    // A refused start goes back to the client as a SOAP receiver fault instead of a result.
    return soap_receiver_fault(ctx, "job refused", nullptr);
  }
  sRes = texavo::test::Copy(ctx, "");
  return SOAP_OK;
}

int ns2__getConvertStatus(soap* ctx, char*, char*& sRes) {
  sRes = texavo::test::Copy(ctx, ScriptedServer::current->OnGetConvertStatus());
  return SOAP_OK;
}
