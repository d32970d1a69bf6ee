/*
 * Every public call goes through Call, which builds a fresh gSOAP context, swaps its connect hook
 * for ConnectToOwnUser and runs the generated stub against Endpoint(). The hook reaches the
 * toolkit's own connect through a CallState that Call places in ctx->user, and refuses a peer
 * whose owning uid differs from this process's; Call turns that refusal into kForeignListener. The
 * port and the recorded-port switch are atomics read on every call, while the log sink sits behind
 * a mutex. LogFailure formats each failed call and hands it to the sink, or to stderr when none is
 * set.
 */
#include "protocol/SoapFunc.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/SocketOwner.h"
#include "protocol/Contract.h"
#include "protocol/ServerPort.h"
#include "protocol/ServiceNamespaces.h"
#include "soapH.h"

namespace {

std::atomic<int> g_clientPort{protocol::kDefaultPort};
std::atomic<bool> g_useRecordedPort{false};

// Lives on Call's stack for the length of one stub call.
struct CallState {
  SOAP_SOCKET (*connect)(soap*, const char*, const char*, int) = nullptr;
  bool refused = false;  // the listener is not this user's
};

// Connects as the toolkit does, then checks who owns the other end before a
// byte is sent.
SOAP_SOCKET ConnectToOwnUser(soap* ctx, const char* endpoint, const char* host, int port) {
  auto* state = static_cast<CallState*>(ctx->user);
  const SOAP_SOCKET socket = state->connect(ctx, endpoint, host, port);
  // A failed connect passes through unchanged, so the toolkit's own error stands.
  if (!soap_valid_socket(socket)) return socket;
  const long uid = platform::TcpPeerOwner(socket);
  // Any owner other than this process's real uid refuses the connection.
  if (uid == static_cast<long>(::getuid())) return socket;
  state->refused = true;
  ctx->fclosesocket(ctx, socket);
  // The context must not keep the descriptor that was just closed.
  ctx->socket = SOAP_INVALID_SOCKET;
  const std::string reason = "the listener on port " + std::to_string(port) + " is uid " +
                             std::to_string(uid) + "'s, not ours: nothing sent";
  // The error makes the stub return non-OK; Call learns the reason from state->refused.
  soap_set_receiver_error(ctx, "listener of another user", reason.c_str(), SOAP_TCP_ERROR);
  return SOAP_INVALID_SOCKET;
}
std::mutex g_sinkMutex;
CSoapFunc::LogSink g_sink;

// One context per call: the page-count and conversion pools call at the same
// time, and a gSOAP context must not be shared between threads.
class CallContext {
 public:
  CallContext() {
    soap_init1(&soap_, SOAP_IO_DEFAULT);
    soap_set_namespaces(&soap_, namespaces);
    soap_.recv_timeout = 3;
    soap_.send_timeout = 3;
    soap_.accept_timeout = 3;
    // A server that hangs up early must not end the caller with SIGPIPE.
    soap_.socket_flags = MSG_NOSIGNAL;
  }
  ~CallContext() {
    soap_destroy(&soap_);
    soap_end(&soap_);
    soap_done(&soap_);
  }
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;
  soap* get() { return &soap_; }

 private:
  soap soap_;
};

void LogFailure(soap* ctx, const char* function, int line) {
  // Fills the fault code and string from ctx->error when the server sent none, so the log line
  // always has text to print.
  soap_set_fault(ctx);
  const char** code = soap_faultcode(ctx);
  const char** text = soap_faultstring(ctx);
  char buffer[10240];
  std::snprintf(buffer, sizeof buffer, "soap error:%d,%s,%s\n", ctx->error,
                code && *code ? *code : "", text && *text ? *text : "");
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  if (g_sink) {
    g_sink(function, line, buffer);
  } else {
    std::fprintf(stderr, "%s %s %s:%d\n", buffer, function, "soapfunc", line);
  }
}

using Stub = int (*)(soap*, const char*, const char*, char*, char*&);

int Call(Stub stub, const char* function, int line, const std::string* request,
         std::string* response) {
  CallContext ctx;
  CallState state;
  // The original hook is saved first: ConnectToOwnUser calls it to open the connection.
  state.connect = ctx.get()->fopen;
  ctx.get()->user = &state;
  ctx.get()->fopen = ConnectToOwnUser;
  const std::string endpoint = CSoapFunc::Endpoint();
  char* sRes = nullptr;
  // The stub does not write through cReq; gSOAP's signature just lacks const.
  char* cReq = request ? const_cast<char*>(request->c_str()) : nullptr;
  const int rc = stub(ctx.get(), endpoint.c_str(), nullptr, cReq, sRes);
  if (rc != SOAP_OK) {
    LogFailure(ctx.get(), function, line);
    // A refusal replaces the toolkit's error number, so callers can tell it apart.
    return state.refused ? CSoapFunc::kForeignListener : rc;
  }
  // sRes lives in the context's memory, which the CallContext destructor frees, so it is copied
  // before Call returns.
  if (response) response->assign(sRes ? sRes : "");
  return SOAP_OK;
}

}  // namespace

void CSoapFunc::SetPort(int port) { g_clientPort.store(port); }

void CSoapFunc::UseRecordedPort(bool use) { g_useRecordedPort.store(use); }

int CSoapFunc::Port() {
  // The recorded file is re-read on every call. With port 8080 configured and 8123 recorded, the
  // endpoint becomes localhost:8123; with no file, or a file that reads as 0, it stays 8080.
  const int recorded = g_useRecordedPort.load() ? protocol::ReadServerPort() : 0;
  return recorded > 0 ? recorded : g_clientPort.load();
}

std::string CSoapFunc::Endpoint() { return "http://localhost:" + std::to_string(Port()); }

void CSoapFunc::SetLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  g_sink = std::move(sink);
}

int CSoapFunc::getCountPage(const std::string& request, std::string* response) {
  return Call(soap_call_ns2__getCountPage, "CSoapFunc::getCountPage", __LINE__, &request, response);
}

int CSoapFunc::checkPassword(const std::string& request, std::string* response) {
  return Call(soap_call_ns2__checkPassword, "CSoapFunc::checkPassword", __LINE__, &request,
              response);
}

int CSoapFunc::startConvert(const std::string& request, std::string* response) {
  return Call(soap_call_ns2__startConvert, "CSoapFunc::startConvert", __LINE__, &request, response);
}

// No request body: the stub receives a null cReq.
int CSoapFunc::getConvertStatus(std::string* response) {
  return Call(soap_call_ns2__getConvertStatus, "CSoapFunc::getConvertStatus", __LINE__, nullptr,
              response);
}
