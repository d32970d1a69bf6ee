#include "SoapThread.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "ConversionManager.h"
#include "ConvertStatus.h"
#include "OrrenConverterApp.h"
#include "WriteLog.h"
#include "platform/NamedMutex.h"
#include "platform/SocketOwner.h"
#include "protocol/Contract.h"
#include "protocol/ServerPort.h"
#include "protocol/ServiceNamespaces.h"

namespace {

constexpr unsigned long kLoopback = 0x7F000001ul;  // 127.0.0.1, host order
constexpr int kBindRetryMs = 500;

}  // namespace

CSoapThread::CSoapThread() {
  soap_init1(&soap_, SOAP_IO_DEFAULT);
  soap_.recv_timeout = 3;
  soap_.send_timeout = 3;
  soap_.accept_timeout = 3;
  soap_.transfer_timeout = kRequestDeadlineSeconds;
  soap_.recv_maxlength = kMaxRequestBytes;
  // A restarted server must not wait for the TIME_WAIT connections of the
  // previous one; Linux still refuses a port another socket listens on.
  soap_.bind_flags = SO_REUSEADDR;
  // A client that hangs up early must not kill the server with SIGPIPE.
  soap_.socket_flags = MSG_NOSIGNAL;
  soap_set_namespaces(&soap_, namespaces);
  // Loopback only: the service reads and writes this user's files.
  int port = g_port;
  while (!soap_valid_socket(soap_bind(&soap_, "127.0.0.1", port, 100))) {
    soap_print_fault(&soap_, stderr);
    // Nobody is left to wait for this server.
    if (!checkTexavo()) ShutdownForLostFrontEnd();
    // A program of another user will not let go of the port: a free port of
    // our own instead (recorded below for the front end). One of our own
    // user's (a server on its way out) is waited for.
    const long owner = platform::TcpListenerOwner(port);
    if (port != 0 && owner >= 0 && owner != static_cast<long>(::getuid())) {
      WriteLog("CSoapThread port %d is held by uid %ld: serving on a free port", port, owner);
      port = 0;
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kBindRetryMs));
  }
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  if (::getsockname(soap_.master, reinterpret_cast<sockaddr*>(&bound), &size) == 0) {
    g_port = ntohs(bound.sin_port);
  }
  if (!protocol::WriteServerPort(g_port)) {
    WriteLog("CSoapThread cannot record port %d in the runtime folder", g_port);
  }
}

CSoapThread::~CSoapThread() {
  Stop();
  soap_destroy(&soap_);
  soap_end(&soap_);
  soap_done(&soap_);
}

void CSoapThread::OnStop() {
  if (soap_valid_socket(soap_.master)) ::shutdown(soap_.master, SHUT_RDWR);
}

int CSoapThread::Run() {
  if (WaitStopEvent(10)) return 0;
  WriteLog("CSoapThread Start");
  while (IsRunning()) {
    // A stop wakes a waiting accept (OnStop), so the event is only looked at
    // here; the 10 ms pause comes after an accept that brought no connection,
    // not before every request.
    if (WaitStopEvent(0)) return 0;
    if (!checkTexavo()) ShutdownForLostFrontEnd();
    if (!ServeOneConnection() && WaitStopEvent(10)) return 0;
  }
  WaitForConnections();
  WriteLog("CSoapThread Finish");
  return 0;
}

bool CSoapThread::checkTexavo() { return platform::NamedMutex::Exists(protocol::kFrontEndMutex); }

void CSoapThread::ShutdownForLostFrontEnd() {
  g_bCancel = true;
  ConversionManager::Instance().PostCommands({"Cancel"});
  int jobStatus = g_ConvertStatus().JobStatus();
  for (int i = 0; jobStatus == 1 && i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    jobStatus = g_ConvertStatus().JobStatus();
  }
  WriteLog("CSoapThread::Run(void) checkTexavo() false exit(1) jobStatus=%d", jobStatus);
  std::_Exit(1);
}

bool CSoapThread::ServeOneConnection() {
  WaitForConnectionSlot();
  if (!soap_valid_socket(soap_accept(&soap_))) {  // time-out, error or stop
    ReleaseConnectionSlot();
    return false;
  }
  soap* connection = PeerIsOwnUser() ? soap_copy(&soap_) : nullptr;
  if (connection == nullptr) {
    soap_force_closesock(&soap_);
    ReleaseConnectionSlot();
    return true;
  }
  // The socket belongs to the copy from now on.
  soap_.socket = SOAP_INVALID_SOCKET;
  try {
    std::thread([this, connection] {
      ServeConnection(connection);
      ReleaseConnectionSlot();
    }).detach();
  } catch (const std::system_error&) {
    ServeConnection(connection);
    ReleaseConnectionSlot();
  }
  return true;
}

namespace {

// The connection's socket stays open through soap_serve, so that a request the
// toolkit gave up on can still be answered (AnswerCutOffRequest).
int KeepSocketOpen(soap*, SOAP_SOCKET) { return SOAP_OK; }
int KeepSocketUp(soap*, SOAP_SOCKET, int) { return SOAP_OK; }

// The toolkit drops a request that breaks the deadline or the size cap without
// a word (it counts as the end of input, or the request is left unread). The client gets a fault
// instead; the rest of its request is read and thrown away until the deadline, so that it reaches
// the answer rather than a reset connection.
void AnswerCutOffRequest(SOAP_SOCKET socket, const std::string& reason) {
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
      "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
      "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode><faultstring>" +
      reason + "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  const std::string answer =
      "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/xml; "
      "charset=utf-8\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  if (::send(socket, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return;
  ::shutdown(socket, SHUT_WR);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kRequestDeadlineSeconds);
  timeval wait{1, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char buffer[16384];
  while (std::chrono::steady_clock::now() < end && ::recv(socket, buffer, sizeof buffer, 0) > 0) {
  }
}

}  // namespace

void CSoapThread::ServeConnection(soap* connection) {
  const SOAP_SOCKET socket = connection->socket;
  const int port = connection->port;
  connection->fclosesocket = KeepSocketOpen;
  connection->fshutdownsocket = KeepSocketUp;
  const auto start = std::chrono::steady_clock::now();
  soap_serve(connection);
  const int error = connection->error;
  if (error != SOAP_OK) {
    const char** text = soap_faultstring(connection);
    const char** detail = soap_faultdetail(connection);
    std::string reason = std::string(text && *text ? *text : "") +
                         (detail && *detail ? std::string(": ") + *detail : "");
    if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(kRequestDeadlineSeconds)) {
      reason = "the request did not arrive whole within " +
               std::to_string(kRequestDeadlineSeconds) + " s";
    }
    WriteLog("CSoapThread request from port %d failed: error %d %s", port, error, reason.c_str());
    // The toolkit answers its other errors with a fault of its own.
    if (error == SOAP_EOF || error >= SOAP_STOP) AnswerCutOffRequest(socket, reason);
  }
  soap_destroy(connection);
  soap_end(connection);
  soap_free(connection);
  ::close(socket);
}

void CSoapThread::WaitForConnectionSlot() {
  std::unique_lock<std::mutex> lock(connectionsMutex_);
  connectionsChanged_.wait(lock, [this] { return connections_ < kMaxConnections; });
  ++connections_;
}

void CSoapThread::ReleaseConnectionSlot() {
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  --connections_;
  connectionsChanged_.notify_all();
}

void CSoapThread::WaitForConnections() {
  std::unique_lock<std::mutex> lock(connectionsMutex_);
  connectionsChanged_.wait(lock, [this] { return connections_ == 0; });
}

bool CSoapThread::PeerIsOwnUser() {
  const long uid = platform::PeerUid(soap_.ip, soap_.port, kLoopback, g_port);
  if (uid == static_cast<long>(::getuid())) return true;
  WriteLog("CSoapThread refused a connection from port %d: uid %ld is not ours", soap_.port, uid);
  return false;
}
