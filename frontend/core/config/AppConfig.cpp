/*
 * Fills the process-wide AppConfig from the program's and the server package's Config.ini files
 * and from the environment, and derives the folders the front end uses. LoadConfig must run before
 * the paths and numbers it sets are read. It first builds the package home under the platform's
 * app-data folder, then decodes the ini values and parses the integers, falling back to defaults
 * with log lines for bad values. Most folder getters create their folder on every call. RunOnUi
 * passes a function to the attached main window and drops it when no window is attached.
 */
#include "config/AppConfig.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "config/Log.h"
#include "platform/FileVersion.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "protocol/Contract.h"
#include "utility/Encode.h"
#include "utility/Helpers.h"

namespace texavo {
namespace {

constexpr char kPackageHomeName[] = "C5A1C358-E1A2-9D28-3C96-83D8944250CD";
constexpr char kSection[] = "Config";
constexpr int kDefaultSdCount = 233;

// The pairing files hold Base64 text; what the front end uses is the decoded
// bytes up to the first zero byte.
std::string DecodeValue(const std::string& value) {
  const std::string bytes = QC_ENCODE::decode_base64(value);
  // find gives npos when there is no zero byte, and substr(0, npos) then keeps the whole text.
  return bytes.substr(0, bytes.find('\0'));
}

// Leading blanks and a sign allowed, reading stops at the first non-digit.
// False when no digit comes first or the number does not fit a long.
bool ReadLeadingNumber(const std::string& text, long* number) {
  // errno is cleared first because strtol sets it only on failure, so a stale ERANGE would reject
  // a good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // "12abc" gives 12, while "", "abc" and "99999999999999999999" fail: the first two read no
  // digit, and the last sets ERANGE.
  if (end == text.c_str() || errno == ERANGE) return false;
  *number = value;
  return true;
}

// An empty key gives the default silently; a value that is not an int gives it
// with a log line, so a broken "Config.ini" is noticed.
int ReadIntValue(const std::string& file, const char* key, int defaultValue) {
  const std::string raw = platform::IniFile::Read(file, kSection, key);
  // A missing key or empty value returns the default without a log line.
  if (raw.empty()) return defaultValue;
  const std::string text = DecodeValue(raw);
  long number = 0;
  // Where long is 64 bits, a value such as 3000000000 fits a long but not an int and also falls
  // back; the log line shows the raw text as stored in the file.
  if (!ReadLeadingNumber(text, &number) || number < INT_MIN || number > INT_MAX) {
    TEXAVO_LOG(kLogError, "Texavo", "AppConfig::LoadConfig",
               "%s=%s in %s is not a number, using %d", key, raw.c_str(), file.c_str(),
               defaultValue);
    return defaultValue;
  }
  return static_cast<int>(number);
}

void ReadMemoryLimit(long* limitKB) {
  const char* text = std::getenv("TEXAVO_SERVER_MEMORY_LIMIT_KB");
  // An unset variable leaves the existing limit as it is, silently.
  if (text == nullptr) return;
  long number = 0;
  // Zero, negative and non-numeric values keep the existing limit and are logged.
  if (!ReadLeadingNumber(text, &number) || number <= 0) {
    TEXAVO_LOG(kLogError, "Texavo", "AppConfig::LoadConfig",
               "TEXAVO_SERVER_MEMORY_LIMIT_KB=%s is not a positive number, using %ld", text,
               *limitKB);
    return;
  }
  *limitKB = number;
}

std::string CreatedFolder(const std::string& path) {
  // The result of CreateDirectoryTree is ignored, so the path is returned even when the folder
  // could not be made.
  CreateDirectoryTree(path);
  return path;
}

}  // namespace

AppConfig& AppConfig::Instance() {
  // A function-local static is built on first use, so every caller shares one AppConfig.
  static AppConfig instance;
  return instance;
}

void AppConfig::LoadConfig() {
  // serverFolder ends in '/', so packageIni and ReadPackageVersion append file names directly;
  // sdPath has no trailing '/'.
  sfnHome = platform::AppDataFolder() + "/" + kPackageHomeName;
  sdPath = sfnHome + "/Lumra OrrenPDF/plugins/sd";
  serverFolder = sfnHome + "/Lumra OrrenPDF/";

  const std::string programIni = ProgramFolder() + "/Config.ini";
  const std::string packageIni = serverFolder + protocol::kPackageConfigFile;
  sdVersion = DecodeValue(platform::IniFile::Read(programIni, kSection, "sdversion", "main"));
  sfnVersion = ReadPackageVersion();
  sdCount = ReadIntValue(programIni, "sdcount", kDefaultSdCount);
  // A missing or bad port value falls back to the protocol's default port.
  port = ReadIntValue(packageIni, protocol::kPortKey, protocol::kDefaultPort);
  ReadMemoryLimit(&serverMemoryLimitKB);
}

std::string AppConfig::ReadPackageVersion() const {
  return DecodeValue(
      platform::IniFile::Read(serverFolder + "Config.ini", kSection, "sfnversion", "local"));
}

std::string AppConfig::ProgramFolder() const { return ExecutableDirectory(); }

std::string AppConfig::AppDataFolder() const {
  // The folder ends in '/', so SettingsFolder, UpdateFolder and PictureCacheFolder append names
  // without a separator.
  return CreatedFolder(platform::AppDataFolder() + "/Lumra Software/" + productFolderName + "/");
}

std::string AppConfig::SettingsFolder() const {
  return CreatedFolder(AppDataFolder() + "Setting/");
}

std::string AppConfig::UpdateFolder() const { return CreatedFolder(AppDataFolder() + "Update/"); }

// Unlike the other getters, this one does not create its folder.
std::string AppConfig::PictureCacheFolder() const { return AppDataFolder() + "Icon/"; }

std::string AppConfig::SettingsFile() const { return SettingsFolder() + "Config.ini"; }

std::string AppConfig::ApplicationVersion() const {
  return GetFileVersion(platform::ExecutablePath());
}

std::string GetFileVersion(const std::string& path) { return platform::GetFileVersion(path); }

void RunOnUi(const std::function<void()>& fn) {
  MainWindowLink* window = AppConfig::Instance().mainWindow;
  // Without an attached window, fn is not run; only a log line records that, and the caller gets
  // no sign.
  if (window == nullptr) {
    TEXAVO_LOG(kLogError, "ui", "RunOnUi", "no main window, call not run");
    return;
  }
  // The window receives only the address of fn, so fn must still exist when the window runs it.
  window->Send(WM_RUN_ON_UI, reinterpret_cast<uintptr_t>(&fn), 0);
}

}  // namespace texavo
