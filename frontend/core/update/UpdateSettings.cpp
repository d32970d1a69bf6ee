/*
 * Builds the update server addresses from the settings file and keeps the once-a-day marker for
 * automatic update checks.
 */
#include "update/UpdateSettings.h"

#include <cstdio>
#include <ctime>

#include "config/AppConfig.h"
#include "platform/IniFile.h"

namespace texavo {

namespace {

constexpr char kUpdateSection[] = "Update";

std::string ConfigValue(const char* key) {
  return platform::IniFile::Read(AppConfig::Instance().SettingsFile(), kUpdateSection, key);
}

std::string MarkerFile() { return AppConfig::Instance().SettingsFolder() + "Settings.ini"; }

}  // namespace

std::string UpdateServerBase() {
  std::string base = ConfigValue("Server");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base.empty() ? kDefaultUpdateServer : base;
}

std::string UpdateCaFile() { return ConfigValue("CAFile"); }

std::string UpdateInfoUrl(int cacheBuster) {
  // The number goes into the query string so that a cache does not serve an older copy of the
  // reply.
  return UpdateServerBase() + "/merrow/update/newversion.htm?skq=" + std::to_string(cacheBuster);
}

std::string InstallerUrl(int cacheBuster) {
  return UpdateServerBase() + "/merrow/update/VarnixSetup.exe?skq=" + std::to_string(cacheBuster);
}

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  // Local date as a zero-padded year, month and day.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

bool TakeUpdateCheckSlot(bool automatic, const std::string& today) {
  const std::string file = MarkerFile();
  // An automatic check is refused when the marker already holds today; a manual check always runs
  // and also updates the marker.
  if (automatic && platform::IniFile::Read(file, "Settings", "UpdateCheck") == today) return false;
  platform::IniFile::Write(file, "Settings", "UpdateCheck", today);
  return true;
}

}  // namespace texavo
