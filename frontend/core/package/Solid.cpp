#include "package/Solid.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "config/AppConfig.h"
#include "config/Log.h"
#include "package/Qzip.h"
#include "platform/ExclusiveLock.h"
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

// Every file of the archive's index lies unpacked under sfnHome with its size
// from the index, and at least sdCount of them under sdPath. Files that are not
// the package's (a temporary left by a killed unpack) are not counted.
bool PackageFilesComplete(const std::string& archive) {
  const AppConfig& config = AppConfig::Instance();
  std::vector<QzipEntry> entries;
  if (CQX_Qzip::ReadIndex(archive, &entries) != CQX_Qzip::kOk) return false;
  const std::string base = config.sfnHome + "/";
  const std::string sdPrefix = config.sdPath + "/";
  long sdFiles = 0;
  for (const QzipEntry& entry : entries) {
    if (entry.name.empty() || entry.name.back() == '/' || !QzipEntryNameIsSafe(entry.name)) {
      continue;
    }
    const std::string path = base + entry.name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) != entry.size) {
      return false;
    }
    if (path.compare(0, sdPrefix.size(), sdPrefix) == 0) ++sdFiles;
  }
  return config.sdCount <= 0 || sdFiles >= config.sdCount;
}

// Unpacking works in "<sfnHome>.unpack-XXXXXX" and swaps the result in; the old
// folder goes aside as "<sfnHome>.old-<pid>" first. Both are left only by a
// killed unpack and are removed by the next one, under the unpack lock.
void RemoveUnpackLeftovers(const std::string& sfnHome) {
  const std::filesystem::path path(sfnHome);
  const std::string home = path.filename().string();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, home.size() + 8, home + ".unpack-") == 0 ||
        name.compare(0, home.size() + 5, home + ".old-") == 0) {
      std::filesystem::remove_all(entry.path(), ec);
    }
  }
}

// Puts the unpacked staging folder in place of sfnHome.
bool SwapIntoPlace(const std::string& staging, const std::string& sfnHome) {
  const std::string aside = sfnHome + ".old-" + std::to_string(::getpid());
  const bool hadOld = ::rename(sfnHome.c_str(), aside.c_str()) == 0;
  if (::rename(staging.c_str(), sfnHome.c_str()) != 0) return false;
  std::error_code ec;
  if (hadOld) std::filesystem::remove_all(aside, ec);
  return true;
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

bool SolidIsComplete() { return SolidIsComplete(SolidArchivePath()); }

bool SolidIsComplete(const std::string& archive) {
  const AppConfig& config = AppConfig::Instance();
  // Read now: another front end may just have unpacked a new version.
  const std::string sfnVersion = config.ReadPackageVersion();
  const std::string version = GetFileVersion(config.serverFolder + protocol::kServerExecutableName);
  return sfnVersion == config.sdVersion && strcasecmp(version.c_str(), sfnVersion.c_str()) == 0 &&
         PackageFilesComplete(archive);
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
  if (SolidIsComplete(archive)) {
    config.serverReady = true;
    EnsureServer();
  } else {
    // The unpack replaces the folder as a whole once the new one is complete.
    std::thread([archive] { ReleaseSolidThread(archive); }).detach();
  }
  TEXAVO_LOG(kLogInfo, kTag, "CheckSolid", "CsolidPDFApp::InitInstance() orrenPDF.qzip end");
}

int ReleaseSolid() { return ReleaseSolid(SolidArchivePath()); }

int ReleaseSolid(const std::string& archive) {
  const AppConfig& config = AppConfig::Instance();
  // Two first starts at once: the second waits here for the first's unpack
  // and then finds the package complete.
  const std::unique_ptr<platform::ExclusiveLock> lock =
      platform::ExclusiveLock::Acquire(kSolidUnpackLock, {});
  if (!lock) {
    TEXAVO_LOG(kLogError, kTag, "ReleaseSolid", "ReleaseSolid() no unpack lock, unpacking anyway");
  }
  if (SolidIsComplete(archive)) return 2;
  RemoveUnpackLeftovers(config.sfnHome);
  // The data folder itself may be missing in a fresh home, so parents too.
  std::string staging = config.sfnHome + ".unpack-XXXXXX";
  if (!CreateDirectoryTree(std::filesystem::path(config.sfnHome).parent_path().string()) ||
      !::mkdtemp(staging.data())) {
    TEXAVO_LOG(kLogError, kTag, "ReleaseSolid",
               "ReleaseSolid() QC_CreateDirectory(g_sfnpath.c_str())  ERROR g_sfnhome=%s",
               config.sfnHome.c_str());
    return 0;
  }
  if (!QC_CHECKPATH::QC_FileExist(archive)) {
    ShowSolidMessage();
    QC_CHECKPATH::QC_DeleteDirectory(staging);
    return 0;
  }
  CQX_Qzip qzip;
  const int unzipped = qzip.Unzip(archive, staging + "/");
  if (unzipped == CQX_Qzip::kOk && SwapIntoPlace(staging, config.sfnHome)) return 1;
  std::error_code ec;
  std::filesystem::remove_all(staging, ec);
  TEXAVO_LOG(kLogError, kTag, "ReleaseSolid",
             "ReleaseSolid() qzip.Unzip(src, dist) ERROR src=%s dist=%s", archive.c_str(),
             (config.sfnHome + "/").c_str());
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
