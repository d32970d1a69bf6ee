#pragma once
// What an installation puts into its folder, and takes away again.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace setupdriver {

// The program files, by name, in the folder they are copied from.
const std::vector<std::string>& PayloadFiles();

// The record an installation leaves in its folder ("Setup.ini").
inline constexpr char kRecordFile[] = "Setup.ini";
inline constexpr char kRecordSection[] = "Setup";
inline constexpr char kInstallDateKey[] = "InstallDate";

// Copies the payload from source into target (made when missing), reporting
// each file done of all. False with *error set at the first failure.
bool CopyPayload(const std::filesystem::path& source, const std::filesystem::path& target,
                 const std::function<void(int done, int all)>& progress, std::string* error);

// Removes what CopyPayload and the record put into folder, then the folder
// when nothing else is left in it: the user's own files stay.
void RemovePayload(const std::filesystem::path& folder);

// The desktop launcher of an installation in folder.
std::filesystem::path LauncherPath();
bool WriteLauncher(const std::filesystem::path& folder);
// Removes the launcher when it starts the program of folder.
void RemoveLauncher(const std::filesystem::path& folder);

}  // namespace setupdriver
