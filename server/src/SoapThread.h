#pragma once
// The service thread: accepts connections on 127.0.0.1:g_port, serves peers
// of this process's own user only, and ends the process when the front end's
// mutex is gone. Each accepted connection is read and answered on a thread of
// its own, so a slow client holds up nobody else; the handlers themselves
// still run one at a time (ServiceHandlers.cpp). A request must arrive whole
// within kRequestDeadlineSeconds and be at most kMaxRequestBytes long;
// anything else is answered with a fault and logged.
#include <stdsoap2.h>

#include <condition_variable>
#include <mutex>

#include "QC_Thread.h"

// The largest legal request (a path list of images to PDF) is far smaller.
inline constexpr unsigned kMaxRequestBytes = 4u << 20;
inline constexpr int kRequestDeadlineSeconds = 10;
// Connections served at once; further ones wait in the listen back-log.
inline constexpr int kMaxConnections = 8;

class CSoapThread : public CQC_Thread {
 public:
  // Prepares the SOAP context and binds the port; returns once it is bound.
  CSoapThread();
  ~CSoapThread() override;

 protected:
  int Run() override;
  // Wakes a waiting accept at once, so a stop never waits for its time-out.
  void OnStop() override;

 private:
  static bool checkTexavo();
  [[noreturn]] static void ShutdownForLostFrontEnd();
  // False when no connection arrived.
  bool ServeOneConnection();
  bool PeerIsOwnUser();
  // Runs the request of the accepted connection `connection` (a copy of the
  // listening context, freed here) and logs a request that failed.
  static void ServeConnection(soap* connection);
  void WaitForConnectionSlot();
  void ReleaseConnectionSlot();
  void WaitForConnections();

  soap soap_;
  std::mutex connectionsMutex_;
  std::condition_variable connectionsChanged_;
  int connections_ = 0;
};
