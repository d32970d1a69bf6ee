#include "OrrenConverterApp.h"

#include <cctype>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>

#include "JobJournal.h"
#include "SoapThread.h"
#include "WriteLog.h"
#include "pdfsdk/Log.h"
#include "platform/CrashHandler.h"
#include "platform/Endpoint.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/NamedMutex.h"
#include "protocol/Base64.h"
#include "protocol/Contract.h"

int g_port = protocol::kDefaultPort;

int COrrenConverterApp::PortFromConfigValue(const std::string& value) {
  if (value.empty()) return protocol::kDefaultPort;
  const std::string text = protocol::DecodeBase64(value);
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long number = 0;
  bool digits = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    digits = true;
    number = number * 10 + (text[i] - '0');
    if (number > INT_MAX) return protocol::kDefaultPort;  // does not fit an int
  }
  if (negative) number = -number;
  // No number, or one that names no TCP port (binding it could never succeed,
  // or would silently take another port).
  if (!digits || number < 1 || number > 65535) return protocol::kDefaultPort;
  return static_cast<int>(number);
}

void COrrenConverterApp::ReadConfig() {
  const std::string value =
      platform::IniFile::Read(platform::ExecutableFolder() + "/" + protocol::kPackageConfigFile,
                              protocol::kPackageConfigSection, protocol::kPortKey, "");
  g_port = PortFromConfigValue(value);
  WriteLog("COrrenConverterApp::ReadConfig() g_port = %d", g_port);
}

int COrrenConverterApp::InitInstance() {
  platform::InstallCrashHandler("LumraSolid");
  // A peer that hangs up early must cost one answer, not the process.
  std::signal(SIGPIPE, SIG_IGN);

  bool alreadyExisted = false;
  const auto instance = platform::NamedMutex::Create(protocol::kServerMutex, &alreadyExisted);
  if (instance && alreadyExisted) {
    WriteLog("OrrenConverter Runing Now");
    return 1;
  }

  ReadConfig();
  // What a killed predecessor left behind.
  JobJournal::Instance().Sweep();
  // The SDK's own log lines go to the server's log.
  PdfSdk::SetLogSink([](const std::string& line) { WriteLog("%s", line.c_str()); });
  // The SDK and the tool library come from "plugins/sd" beside the executable:
  // libpdfsdk.so through the executable's RUNPATH, libMarrowKit.so by full path.

  // Binds the port before the endpoint exists: a findable server is a
  // listening one.
  auto soapThread = std::make_unique<CSoapThread>();

  std::mutex mutex;
  std::condition_variable closed;
  bool closeRequested = false;
  platform::EndpointHandlers handlers;
  handlers.onClose = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    closeRequested = true;
    closed.notify_all();
  };
  auto endpoint = platform::Endpoint::Serve(protocol::kServerWindowClass, "", handlers);
  if (!endpoint) {
    std::fprintf(stderr, "LumraOrrenPDF: the endpoint %s cannot be served\n",
                 protocol::kServerWindowClass);
    return 1;
  }
  soapThread->Start();

  {
    std::unique_lock<std::mutex> lock(mutex);
    closed.wait(lock, [&] { return closeRequested; });
  }
  endpoint.reset();
  // A thread still busy after 2 s is given up, not destroyed under its feet;
  // the process ends right after.
  if (soapThread->StopWait(2000) != 0) (void)soapThread.release();
  return 0;
}
