#include "SoapThread.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ConversionManager.h"
#include "ConvertStatus.h"
#include "OrrenConverterApp.h"
#include "PeerCheck.h"
#include "WriteLog.h"
#include "platform/NamedMutex.h"
#include "protocol/Contract.h"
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
  // A restarted server must not wait for the TIME_WAIT connections of the
  // previous one; Linux still refuses a port another socket listens on.
  soap_.bind_flags = SO_REUSEADDR;
  // A client that hangs up early must not kill the server with SIGPIPE.
  soap_.socket_flags = MSG_NOSIGNAL;
  soap_set_namespaces(&soap_, namespaces);
  // Loopback only: the service reads and writes this user's files.
  while (!soap_valid_socket(soap_bind(&soap_, "127.0.0.1", g_port, 100))) {
    soap_print_fault(&soap_, stderr);
    // Nobody is left to wait for this server.
    if (!checkTexavo()) ShutdownForLostFrontEnd();
    std::this_thread::sleep_for(std::chrono::milliseconds(kBindRetryMs));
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
  if (!soap_valid_socket(soap_accept(&soap_))) return false;  // time-out, error or stop
  if (PeerIsOwnUser()) {
    soap_serve(&soap_);
  } else {
    soap_force_closesock(&soap_);
  }
  soap_destroy(&soap_);
  soap_end(&soap_);
  return true;
}

bool CSoapThread::PeerIsOwnUser() {
  const long uid = PeerUid(soap_.ip, soap_.port, kLoopback, g_port);
  if (uid == static_cast<long>(::getuid())) return true;
  WriteLog("CSoapThread refused a connection from port %d: uid %ld is not ours", soap_.port, uid);
  return false;
}
