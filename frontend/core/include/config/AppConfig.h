#pragma once
// The front end's settings: folders, the pairing with the server package, the
// port and the main window.
#include <atomic>
#include <functional>
#include <string>

#include "config/MainWindowLink.h"
#include "protocol/Contract.h"

namespace texavo {

class AppConfig {
 public:
  static AppConfig& Instance();

  // Fills the fields from the program folder's and the package's "Config.ini"
  // (Base64 values, defaults "main" and "local"; sdCount 233 and port 17920
  // when empty or not a number). Also takes serverMemoryLimitKB from the
  // environment variable TEXAVO_SERVER_MEMORY_LIMIT_KB when it is set.
  void LoadConfig();

  std::string productFolderName = "LumraTexavo";
  MainWindowLink* mainWindow = nullptr;
  std::string sfnHome;       // AppDataFolder()/C5A1C358-E1A2-9D28-3C96-83D8944250CD
  std::string serverFolder;  // sfnHome/Lumra OrrenPDF/ (trailing separator)
  std::string sdPath;        // sfnHome/Lumra OrrenPDF/plugins/sd
  std::string sdVersion;
  std::string sfnVersion;
  int sdCount = 233;
  int port = protocol::kDefaultPort;
  std::atomic<bool> serverReady{false};
  std::string commandLine;
  // Working set above which the driver restarts the server before a job;
  // TEXAVO_SERVER_MEMORY_LIMIT_KB overrides it (see LoadConfig).
  long serverMemoryLimitKB = 512000;

  std::string ProgramFolder() const;
  std::string AppDataFolder() const;       // created on every request
  std::string SettingsFolder() const;      // created on every request
  std::string UpdateFolder() const;        // created on every request
  std::string SettingsFile() const;        // SettingsFolder() + "Config.ini"
  std::string PictureCacheFolder() const;  // AppDataFolder() + "Icon/", created by its user
  std::string ApplicationVersion() const;
  // The unpacked package's "sfnversion" as its "Config.ini" says now ("local"
  // when it has none); sfnVersion keeps the value of the last LoadConfig.
  std::string ReadPackageVersion() const;

 private:
  AppConfig() = default;
};

std::string GetFileVersion(const std::string& path);

// Runs fn on the main window's thread (WM_RUN_ON_UI, synchronous; wParam is the
// address of fn). Without a main window nothing runs and an error is logged.
void RunOnUi(const std::function<void()>& fn);

}  // namespace texavo
