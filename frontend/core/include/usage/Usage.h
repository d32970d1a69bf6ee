#pragma once
// Machine identity, usage reports, the desktop launcher and the main window's
// message box.
#include <string>

namespace texavo {

constexpr int kUsageEventStart = 101;       // once per run: "100001", "", "", ""
constexpr int kUsageEventConversion = 103;  // "", file name, "%.2f" KB, "success"/"fail"
constexpr char kUsageReporterName[] = "Velqar";
constexpr char kUsageChannel[] = "texavo_lumra";

// UUID of the machine from the read-only registry (local machine,
// "Software\Lumra Software" then "Software\Lumra Software\LumraTexavo\Lumra
// Information", value "UUID"), trimmed, "+" -> "pl_", "/" -> "vi_", spaces
// removed. Empty when neither value exists.
std::string ReadMachineUuid();
// The text transformation of ReadMachineUuid.
std::string NormalizeMachineUuid(const std::string& raw);

// Decoded "ag" of the program folder's "Config.ini" without spaces; when the
// key is empty "config-ini-path-exist!" or "config-ini-path-not-exist!".
std::string ReadAgentCode();

// A file size as the conversion event reports it: KB with two decimals
// ("2.00" for 2048 bytes).
std::string FormatUsageSize(unsigned long long bytes);

// The record handed to the reporter, enclosing double quotes included; empty
// for codes other than 101 and 103.
std::string BuildUsageRecord(int code, const std::string& t1, const std::string& t2,
                             const std::string& t3, const std::string& t4);

// Starts "Velqar" of the program folder with the record as its only argument
// (no shell). Returns once the start has been attempted; the reporter is
// reaped in the background. Nothing happens without the reporter or for other
// codes.
void ReportUsage(int code, const std::string& t1, const std::string& t2, const std::string& t3,
                 const std::string& t4);

// Writes "LumraTexavo.desktop" into the desktop folder, launching
// ExecutableDirectory() + "/Texavo". True when it exists afterwards, or
// already exists in /usr/share/applications (the all-users launcher).
bool CreateDesktopShortcut();

// Sends WM_SHOW_MESSAGE to the main window with lParam = a new std::string*
// holding text; the window's handler shows it and deletes the string. Blocks
// until handled. Without a main window, nothing is sent and nothing leaks.
void ShowMessageOnMainWindow(const std::string& text);

}  // namespace texavo
