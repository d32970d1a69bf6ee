/*
 * Calls EnsureServer about once a second until stopped.
 */
#include "package/MonitorPsThread.h"

#include "package/Solid.h"

namespace texavo {

CMonitorPsThread::~CMonitorPsThread() {
  // Stops Run here, while this object's own members still exist.
  monitorStop = true;
  Join();
}

void CMonitorPsThread::Run() {
  while (!IsStopped() && !monitorStop) {
    EnsureServer();
    if (monitorStop) break;
    WaitStopped(std::chrono::seconds(1));
  }
}

}  // namespace texavo
