/*
 * Parses the update server's JSON reply into an UpdateInfo and decides whether the offer is newer
 * than the running version. Parsing is lenient: a syntax error, a non-object root or a thrown
 * exception all yield a default UpdateInfo. Its empty version then makes CanUpdate refuse the
 * offer. For automatic checks, CanUpdate also skips a version the user chose to ignore in the
 * settings file.
 */
#include "update/UpdateInfo.h"

#include <json/json.h>

#include <memory>

#include "config/AppConfig.h"
#include "config/Log.h"
#include "platform/IniFile.h"
#include "update/Versions.h"

namespace texavo {

namespace {

// Only this many characters of the ignored version are read.
constexpr size_t kIgnoreLength = 31;

std::string TextMember(const Json::Value& root, const char* name) {
  // A member that is missing or not a string becomes an empty string.
  const Json::Value& value = root[name];
  return value.isString() ? value.asString() : std::string();
}

}  // namespace

UpdateInfo ParseUpdateInfo(const std::string& body) {
  UpdateInfo info;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  try {
    if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors) || !root.isObject())
      return info;
  } catch (const std::exception&) {
    return info;
  }
  info.version = TextMember(root, "version");
  info.md5 = TextMember(root, "md5");
  info.sha256 = TextMember(root, "sha256");
  info.information = TextMember(root, "information");
  TEXAVO_LOG(kLogInfo, "ui", "CUpdateThread::ParseUpdateInfo",
             "info version=%s,md5=%s,information=%s", info.version.c_str(), info.md5.c_str(),
             info.information.c_str());
  return info;
}

bool CanUpdate(const UpdateInfo& info, const std::string& ownVersion) {
  if (info.version.empty()) return false;
  // Only automatic checks honour the ignored version; a manual check offers it anyway.
  if (info.automatic != 0) {
    const std::string ignored =
        platform::IniFile::Read(AppConfig::Instance().SettingsFile(), "Update", "Ignore")
            .substr(0, kIgnoreLength);
    if (ignored == info.version) {
      TEXAVO_LOG(kLogInfo, "ui", "CUpdateThread::CanUpdate", "info ignoreVersion = %s",
                 ignored.c_str());
      return false;
    }
  }
  // Only a result of -1 lets the update through; every other result refuses the offer.
  if (CompareVersions(ownVersion, info.version) != -1) return false;
  TEXAVO_LOG(kLogInfo, "ui", "CUpdateThread::CanUpdate",
             "info version can update serVersion= %s,locVersion=%s", info.version.c_str(),
             ownVersion.c_str());
  return true;
}

}  // namespace texavo
