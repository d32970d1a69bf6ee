#include "package/Solid.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "config/AppConfig.h"
#include "config/Log.h"
#include "package/Qzip.h"
#include "platform/NamedMutex.h"
#include "platform/Process.h"
#include "protocol/Contract.h"
#include "utility/CheckPath.h"
#include "utility/Helpers.h"

namespace texavo {
namespace {

constexpr char kTag[] = "Texavo";

std::mutex g_hookMutex;
std::function<void(const std::string&)> g_messageHook;

// Servers started here that have not ended yet: a server needs a moment
// before it holds its instance mutex, and the monitor must not start a second
// one meanwhile. Their reaper threads are detached and may wake while the
// process runs its static destructors, so this state is never destroyed.
struct StartedServers {
  std::mutex mutex;
  std::set<int> pids;
};

StartedServers& Started() {
  static auto* started = new StartedServers;
  return *started;
}

void ShowSolidMessage() {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    hook = g_messageHook;
  }
  if (hook) {
    hook(kSolidMissingMessage);
  } else {
    std::fprintf(stderr, "%s\n", kSolidMissingMessage);
  }
}

// Ends the process from a worker thread: exit() would run static destructors
// while other threads still use those objects.
[[noreturn]] void EndProcessFromThread(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

size_t CountSdFiles() {
  std::vector<std::string> files;
  ListFilesRecursive(AppConfig::Instance().sdPath, &files);
  return files.size();
}

bool EnoughSdFiles(size_t count) {
  const int wanted = AppConfig::Instance().sdCount;
  return wanted <= 0 || count >= static_cast<size_t>(wanted);
}

void ReleaseSolidThread(const std::string& archive) {
  TEXAVO_LOG(kLogInfo, kTag, __func__, "ReleaseSolidThread(LPVOID pParam) ReleaseSolid() begin");
  AppConfig& config = AppConfig::Instance();
  config.serverReady = false;
  if (ReleaseSolid(archive) == 0) {
    TEXAVO_LOG(kLogError, kTag, __func__, "ReleaseSolidThread(LPVOID pParam) ReleaseSolid() ERROR");
    // A failed unpack must not look like success to a script running the
    // front end.
    EndProcessFromThread(1);
  }
  // The package's "Config.ini" (port, version) exists only now.
  config.LoadConfig();
  config.serverReady = true;
  EnsureServer();
  TEXAVO_LOG(kLogInfo, kTag, __func__, "ReleaseSolidThread(LPVOID pParam) ReleaseSolid() end");
}

}  // namespace

std::string SolidArchivePath() {
  return AppConfig::Instance().ProgramFolder() + "/" + protocol::kServerPackageName;
}

void SetSolidMessageHook(std::function<void(const std::string& text)> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_messageHook = std::move(hook);
}

bool SolidIsComplete() {
  const AppConfig& config = AppConfig::Instance();
  const std::string version = GetFileVersion(config.serverFolder + protocol::kServerExecutableName);
  return config.sfnVersion == config.sdVersion && EnoughSdFiles(CountSdFiles()) &&
         strcasecmp(version.c_str(), config.sfnVersion.c_str()) == 0;
}

void CheckSolid() { CheckSolid(SolidArchivePath()); }

void CheckSolid(const std::string& archive) {
  TEXAVO_LOG(kLogInfo, kTag, "CheckSolid", "CsolidPDFApp::InitInstance() orrenPDF.qzip begin");
  if (!QC_CHECKPATH::QC_FileExist(archive)) {
    ShowSolidMessage();
    TEXAVO_LOG(kLogError, kTag, "CheckSolid",
               "CsolidPDFApp::InitInstance() orrenPDF.qzip notExist wsrc=%s", archive.c_str());
    std::exit(1);
  }
  AppConfig& config = AppConfig::Instance();
  if (SolidIsComplete()) {
    config.serverReady = true;
    EnsureServer();
  } else {
    if (!config.sfnHome.empty()) {
      QC_CHECKPATH::QC_DeleteDirectory(config.sfnHome);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::thread([archive] { ReleaseSolidThread(archive); }).detach();
  }
  TEXAVO_LOG(kLogInfo, kTag, "CheckSolid", "CsolidPDFApp::InitInstance() orrenPDF.qzip end");
}

int ReleaseSolid() { return ReleaseSolid(SolidArchivePath()); }

int ReleaseSolid(const std::string& archive) {
  const AppConfig& config = AppConfig::Instance();
  if (QC_CHECKPATH::QC_FileExist(config.sdPath + "/Config.ini") && EnoughSdFiles(CountSdFiles())) {
    return 2;
  }
  // The data folder itself may be missing in a fresh home, so parents too.
  if (!CreateDirectoryTree(config.sfnHome)) {
    TEXAVO_LOG(kLogError, kTag, "ReleaseSolid",
               "ReleaseSolid() QC_CreateDirectory(g_sfnpath.c_str())  ERROR g_sfnhome=%s",
               config.sfnHome.c_str());
    return 0;
  }
  if (!QC_CHECKPATH::QC_FileExist(archive)) {
    ShowSolidMessage();
    return 0;
  }
  const std::string dist = config.sfnHome + "/";
  CQX_Qzip qzip;
  if (qzip.Unzip(archive, dist) == CQX_Qzip::kOk) return 1;
  TEXAVO_LOG(kLogError, kTag, "ReleaseSolid",
             "ReleaseSolid() qzip.Unzip(src, dist) ERROR src=%s dist=%s", archive.c_str(),
             dist.c_str());
  return 0;
}

bool EnsureServer() {
  const AppConfig& config = AppConfig::Instance();
  if (!config.serverReady) return false;
  if (platform::NamedMutex::Exists(protocol::kServerMutex)) return true;
  StartedServers& started = Started();
  std::lock_guard<std::mutex> lock(started.mutex);
  if (!started.pids.empty()) return true;
  const int pid = platform::StartProcess(config.serverFolder + protocol::kServerExecutableName, {});
  if (pid > 0) {
    started.pids.insert(pid);
    std::thread([pid] {
      platform::WaitProcess(pid, -1);
      StartedServers& started = Started();
      std::lock_guard<std::mutex> lock(started.mutex);
      started.pids.erase(pid);
    }).detach();
  }
  return true;
}

}  // namespace texavo
