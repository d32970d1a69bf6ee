/*
 * Checks a downloaded installer against the digests announced by an update offer, and starts it.
 * The md5 digest is required, while sha256 is checked only when the offer carries one.
 * VerifyAndMakeRunnable also gives the file owner-only permissions. StartInstaller verifies the
 * file again right before launching it, then reaps the process on a detached thread.
 */
#include "update/Installer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "config/AppConfig.h"
#include "config/Log.h"
#include "platform/Process.h"
#include "utility/Encode.h"

namespace texavo {

namespace {

bool SameDigest(const std::string& announced, const std::string& actual) {
  // Compares the hex text without regard to case, so "AB12" equals "ab12"; an empty computed
  // digest never matches.
  return !actual.empty() && announced.size() == actual.size() &&
         std::equal(announced.begin(), announced.end(), actual.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::string InstallerPath() { return AppConfig::Instance().UpdateFolder() + "setup"; }

bool VerifyInstaller(const std::string& path, const UpdateInfo& offer) {
  // An offer with no md5 is always rejected.
  if (offer.md5.empty()) return false;
  const std::string md5 = QC_ENCODE::encode_file_md5(path);
  if (!SameDigest(offer.md5, md5)) {
    TEXAVO_LOG(kLogError, "ui", "VerifyInstaller",
               "download update md5 error info.md5=%s,file.md5=%s", offer.md5.c_str(), md5.c_str());
    return false;
  }
  if (offer.sha256.empty()) return true;
  const std::string sha256 = QC_ENCODE::encode_file_sha256(path);
  if (!SameDigest(offer.sha256, sha256)) {
    TEXAVO_LOG(kLogError, "ui", "VerifyInstaller",
               "download update sha256 error info.sha256=%s,file.sha256=%s", offer.sha256.c_str(),
               sha256.c_str());
    return false;
  }
  return true;
}

bool VerifyAndMakeRunnable(const std::string& path, const UpdateInfo& offer) {
  // S_IRWXU gives the owner read, write and execute, and nothing to anyone else.
  return VerifyInstaller(path, offer) && ::chmod(path.c_str(), S_IRWXU) == 0;
}

bool StartInstaller(const std::string& path, const UpdateInfo& offer) {
  // Verified again right before starting, so a file changed since the download is not run.
  if (!VerifyInstaller(path, offer)) return false;
  const int pid = platform::StartProcess(path, {});
  if (pid <= 0) {
    TEXAVO_LOG(kLogError, "ui", "StartInstaller", "cannot start %s", path.c_str());
    return false;
  }
  // Nobody waits for the installer; its exit is collected in the background.
  std::thread([pid] { platform::WaitProcess(pid, -1); }).detach();
  return true;
}

}  // namespace texavo
