#include "protocol/SoapFunc.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "protocol/Contract.h"
#include "protocol/ServiceNamespaces.h"
#include "soapH.h"

namespace {

std::atomic<int> g_clientPort{protocol::kDefaultPort};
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
  const std::string endpoint = CSoapFunc::Endpoint();
  char* sRes = nullptr;
  // The stub does not write through cReq; gSOAP's signature just lacks const.
  char* cReq = request ? const_cast<char*>(request->c_str()) : nullptr;
  const int rc = stub(ctx.get(), endpoint.c_str(), nullptr, cReq, sRes);
  if (rc != SOAP_OK) {
    LogFailure(ctx.get(), function, line);
    return rc;
  }
  if (response) response->assign(sRes ? sRes : "");
  return SOAP_OK;
}

}  // namespace

void CSoapFunc::SetPort(int port) { g_clientPort.store(port); }

std::string CSoapFunc::Endpoint() {
  return "http://localhost:" + std::to_string(g_clientPort.load());
}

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

int CSoapFunc::getConvertStatus(std::string* response) {
  return Call(soap_call_ns2__getConvertStatus, "CSoapFunc::getConvertStatus", __LINE__, nullptr,
              response);
}
