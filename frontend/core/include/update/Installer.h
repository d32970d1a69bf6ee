#pragma once
// The downloaded installer: where it lies, whether it is the file the update
// server announced, and starting it. Nothing is made runnable or started
// before its digests matched.
#include <string>

#include "update/UpdateInfo.h"

namespace texavo {

// "setup" in the update folder.
std::string InstallerPath();

// Whether the file at path has the offer's MD5 and, when the offer carries one,
// its SHA-256 (hexadecimal, either case). An offer without MD5 verifies nothing.
bool VerifyInstaller(const std::string& path, const UpdateInfo& offer);

// Verifies the file and only then makes it executable for its owner.
bool VerifyAndMakeRunnable(const std::string& path, const UpdateInfo& offer);

// Starts the installer at path directly (no shell, no parameters, not waited
// for) after verifying it once more. False when it does not verify or cannot
// be started.
bool StartInstaller(const std::string& path, const UpdateInfo& offer);

}  // namespace texavo
