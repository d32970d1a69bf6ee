#pragma once
// The service thread: accepts one connection at a time on 127.0.0.1:g_port,
// serves peers of this process's own user only, and ends the process when the
// front end's mutex is gone.
#include <stdsoap2.h>

#include "QC_Thread.h"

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

  soap soap_;
};
