#pragma once
// The server package: the version check and unpacking of "orrenPDF.qzip" into
// AppConfig::sfnHome, and starting the server. AppConfig::LoadConfig() must
// have run before any of these.
#include <functional>
#include <string>

namespace texavo {

// Held while the package is checked and unpacked (platform::ExclusiveLock).
constexpr char kSolidUnpackLock[] = "orrenPDF.qzip.unpack";
constexpr char kSolidMissingMessage[] = "组件缺失，请重新下载最新版本！";

// Program folder + "/orrenPDF.qzip".
std::string SolidArchivePath();

// Shows a message to the user where the package code has no window (the
// archive is missing). The default prints the text and a line feed to stderr;
// the GUI installs a message box. Pass an empty function to restore it.
void SetSolidMessageHook(std::function<void(const std::string& text)> hook);

// At start-up: when the unpacked package is complete, marks the server ready
// and starts it; otherwise unpacks on a detached thread (ReleaseSolidThread),
// which marks the server ready and starts it when done.
// Ends the process with exit code 1 when the archive is missing, and the
// unpacking thread ends it with exit code 1 when unpacking fails.
void CheckSolid();
void CheckSolid(const std::string& archive);

// Unpacks the archive into a staging folder beside sfnHome and swaps it in for
// sfnHome, under the unpack lock (two first starts at once do not undo each
// other). 0 failure, 1 unpacked now, 2 already complete (SolidIsComplete,
// checked under the lock).
int ReleaseSolid();
int ReleaseSolid(const std::string& archive);

// The unpacked package is complete: its "sfnversion" (read now) equals
// sdVersion and the server executable's version ignoring case, every file of
// the archive's index lies under sfnHome with the index's size, and at least
// sdCount of them under sdPath. Stray files (a temporary of a killed unpack)
// count for nothing.
bool SolidIsComplete();
bool SolidIsComplete(const std::string& archive);

// Starts the server when serverReady is set and no server runs (its instance
// mutex does not exist and no server started here is still alive). Never
// holds the server's mutex. The child is reaped in the background. False only
// when serverReady is clear.
bool EnsureServer();

}  // namespace texavo
