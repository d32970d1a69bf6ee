#pragma once
// One update offer as the update server describes it.
#include <string>

namespace texavo {

struct UpdateInfo {
  std::string version;  // four numbers separated by dots
  std::string md5;      // digest of the installer, hexadecimal in any case
  std::string sha256;   // optional second digest; checked too when present
  std::string information;
  int automatic = 0;
};

// Members "version", "md5", "sha256" and "information" of the JSON object in
// body; a body that is not a JSON object, or a missing or non-text member,
// gives empty texts.
UpdateInfo ParseUpdateInfo(const std::string& body);

// Whether info offers something newer than ownVersion. Automatic checks also
// skip the version the user chose to ignore ("Update"/"Ignore" in the
// settings folder's "Config.ini").
bool CanUpdate(const UpdateInfo& info, const std::string& ownVersion);

}  // namespace texavo
