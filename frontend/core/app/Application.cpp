#include "app/Application.h"

#include <unistd.h>

#include <csignal>
#include <thread>

#include "config/AppConfig.h"
#include "config/Log.h"
#include "package/MonitorPsThread.h"
#include "package/Solid.h"
#include "platform/NamedMutex.h"
#include "platform/SocketOwner.h"
#include "protocol/Contract.h"
#include "protocol/SoapFunc.h"
#include "tasks/AsyncTask.h"
#include "tasks/TaskMessages.h"

namespace texavo {

Application::Application(MessageSink sink) : sink_(std::move(sink)) {
  SetSolidMessageHook([this](const std::string& text) { ShowMessage(text); });
  CSoapFunc::SetLogSink([](const char* function, int line, const std::string& text) {
    LogLine(kLogError, "ui", "soapfunc", line, function, "%s", text.c_str());
  });
}

Application::~Application() {
  Shutdown();
  SetSolidMessageHook({});
}

Application::Instance Application::Initialize() {
  // A server that hangs up or a closed pipe on the standard output must fail
  // that one write, not end the front end while a job of its own runs.
  std::signal(SIGPIPE, SIG_IGN);
  Config().LoadConfig();
  bool existed = false;
  frontEndMutex_ = platform::NamedMutex::Create(protocol::kFrontEndMutex, &existed);
  if (!frontEndMutex_) return Instance::kFailed;
  return existed ? Instance::kOtherRuns : Instance::kFirst;
}

void Application::CheckServerPackage() { CheckSolid(); }

bool Application::WaitForService(std::chrono::milliseconds unpackLimit) {
  AppConfig& config = Config();
  if (!config.serverReady) {
    ShowMessage("unpacking the conversion server ...");
    const auto deadline = std::chrono::steady_clock::now() + unpackLimit;
    while (!config.serverReady) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  CSoapFunc::SetPort(config.port);  // the unpacked package's port is known now
  const long portOwner = platform::TcpListenerOwner(config.port);
  if (portOwner >= 0 && portOwner != static_cast<long>(::getuid())) {
    ShowMessage(FormatTaskMessage({TaskMessageId::kOtherUsersPort, {}, config.port}));
  }
  StartSupervision();
  // The server binds its port a moment after it starts; waiting here spares
  // the first calls their retries.
  CAsyncTask::Instance().WaitSolid(nullptr);
  return true;
}

void Application::StartSupervision() {
  // When a program of another user holds the configured port, the server
  // serves on a free port of its own and records it in the runtime folder.
  CSoapFunc::UseRecordedPort(true);
  if (monitor_) return;
  monitor_ = std::make_unique<CMonitorPsThread>();
  monitor_->Start();
}

void Application::WaitForTasks() {
  const CAsyncTask& engine = CAsyncTask::Instance();
  while (engine.count > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void Application::Shutdown() {
  WaitForTasks();
  AttachWindow(nullptr);
  StopSupervision();
}

void Application::StopSupervision() {
  if (monitor_) monitor_->monitorStop = true;
}

AppConfig& Application::Config() { return AppConfig::Instance(); }

void Application::ShowMessage(const std::string& text) {
  if (sink_) sink_(text);
}

void Application::AttachWindow(MainWindowLink* window) { Config().mainWindow = window; }

}  // namespace texavo
