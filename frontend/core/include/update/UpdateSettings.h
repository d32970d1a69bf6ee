#pragma once
// Where the update check asks, which certificates it trusts and when it last
// asked. The server and the CA file are read from section "Update" of the
// settings folder's "Config.ini" (keys "Server" and "CAFile").
#include <string>

namespace texavo {

constexpr char kDefaultUpdateServer[] = "https://update.lumratexavo.com";

// The base address without a trailing "/"; kDefaultUpdateServer when unset.
std::string UpdateServerBase();
// Certificates to trust instead of the system's store; empty when unset.
std::string UpdateCaFile();
// The update information and the installer under the base address; cacheBuster
// only keeps caches between us and the server from answering.
std::string UpdateInfoUrl(int cacheBuster);
std::string InstallerUrl(int cacheBuster);

// Today's local date as "YYYY-MM-DD".
std::string TodayText();
// The once-a-day rule: false when automatic and "Settings.ini" already records
// a check today. Otherwise records today (a manual check also counts, so that
// it suppresses the automatic one of the same day) and returns true.
bool TakeUpdateCheckSlot(bool automatic, const std::string& today);

}  // namespace texavo
