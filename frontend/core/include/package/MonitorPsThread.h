#pragma once
// Keeps one server running: every second, EnsureServer().
#include <atomic>

#include "package/BaseThread.h"

namespace texavo {

class CMonitorPsThread : public BaseThread {
 public:
  ~CMonitorPsThread() override;  // sets monitorStop and waits for the body

  // Set by the main window when the program closes; the loop leaves at its
  // next check (at most about a second later).
  std::atomic<bool> monitorStop{false};

 protected:
  void Run() override;
};

}  // namespace texavo
