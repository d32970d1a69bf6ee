/*
 * Builds usage records from the application version, a machine UUID read from the registry and an
 * agent code read from Config.ini. Each record is handed to an external reporter program in the
 * work folder. BuildUsageRecord reads both identifiers anew on each call, and missing values fall
 * back to fixed words. The reporter runs as its own process, waited on by a detached thread, so
 * the caller does not wait for it.
 */
#include "usage/Usage.h"

#include <cstdio>
#include <thread>

#include "config/AppConfig.h"
#include "config/Log.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "utility/CheckPath.h"
#include "utility/Encode.h"
#include "utility/Register.h"

namespace texavo {
namespace {

constexpr size_t kValueCapacity = 260;

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // An empty text, or one of only spaces, trims to empty; only the space character is removed, not
  // tabs.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string RemoveSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
    text.replace(pos, from.size(), to);
    // Moving past the inserted text keeps a replacement that contains from from being replaced
    // again.
    pos += to.size();
  }
  return text;
}

std::string OrDefault(const std::string& text, const char* fallback) {
  return text.empty() ? fallback : text;
}

std::string Format(const char* format, auto... args) {
  const int size = std::snprintf(nullptr, 0, format, args...);
  // snprintf with a null buffer only measures; a zero length or an error gives an empty text.
  if (size <= 0) return {};
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(static_cast<size_t>(size));
  return text;
}

}  // namespace

// Example: " a+b/c d " becomes "apl_bvi_cd": it is trimmed, both characters are replaced, and then
// the inner spaces are removed.
std::string NormalizeMachineUuid(const std::string& raw) {
  std::string text = Trim(raw);
  text = ReplaceAll(text, "+", "pl_");
  text = ReplaceAll(text, "/", "vi_");
  return RemoveSpaces(text);
}

std::string ReadMachineUuid() {
  std::string value;
  if (QC_REGISTER::RegGetStringW(platform::RegistryRoot::LocalMachine, "Software\\Lumra Software",
                                 "UUID", &value) != QC_REGISTER::kRegOk ||
      value.empty()) {
    // The second key is read only when the first fails or is empty; if it fails too, the value
    // stays empty and BuildUsageRecord puts "uuid" in its place.
    value.clear();
    QC_REGISTER::RegGetStringW(platform::RegistryRoot::LocalMachine,
                               "Software\\Lumra Software\\LumraTexavo\\Lumra Information", "UUID",
                               &value);
  }
  return NormalizeMachineUuid(value.substr(0, kValueCapacity - 1));
}

std::string ReadAgentCode() {
  const std::string ini = QC_CHECKPATH::GetWorkPath() + "/Config.ini";
  const std::string value = platform::IniFile::Read(ini, "Config", "ag", "");
  if (value.empty()) {
    // The record then carries a marker text that tells whether Config.ini exists at all.
    return QC_CHECKPATH::QC_FileExist(ini) ? "config-ini-path-exist!"
                                           : "config-ini-path-not-exist!";
  }
  std::string decoded = QC_ENCODE::decode_base64(value.substr(0, kValueCapacity - 1));
  // The decoded bytes end at the first NUL and are cut to 259 characters.
  decoded = decoded.substr(0, decoded.find('\0')).substr(0, kValueCapacity - 1);
  return RemoveSpaces(Trim(decoded));
}

std::string FormatUsageSize(unsigned long long bytes) {
  // Kibibytes with two decimals: 1536 bytes give "1.50".
  return Format("%.2f", static_cast<double>(bytes) * (1.0 / 1024));
}

std::string BuildUsageRecord(int code, const std::string& t1, const std::string& t2,
                             const std::string& t3, const std::string& t4) {
  // Any other code gives an empty record, which ReportUsage treats as nothing to send.
  if (code != kUsageEventStart && code != kUsageEventConversion) return {};
  const std::string version = Trim(AppConfig::Instance().ApplicationVersion());
  const std::string uuid = Trim(OrDefault(ReadMachineUuid(), "uuid"));
  const std::string agent = Trim(OrDefault(ReadAgentCode(), "agent"));
  if (code == kUsageEventStart) {
    // Start records have eight fields and carry t1. Conversion records have eleven, leave the
    // second field empty and carry t2 to t4 at the end, with t4 untrimmed.
    return Format("\"%d|%s|%s|%s|%s|%s|%s|%s\"", code, t1.c_str(), agent.c_str(), uuid.c_str(),
                  version.c_str(), kUsageChannel, "", version.c_str());
  }
  return Format("\"%d|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s\"", code, "", agent.c_str(), uuid.c_str(),
                version.c_str(), kUsageChannel, "", version.c_str(), Trim(t2).c_str(),
                Trim(t3).c_str(), t4.c_str());
}

void ReportUsage(int code, const std::string& t1, const std::string& t2, const std::string& t3,
                 const std::string& t4) {
  const std::string reporter = QC_CHECKPATH::GetWorkPath() + "/" + kUsageReporterName;
  if (!QC_CHECKPATH::QC_FileExist(reporter)) return;
  const std::string record = BuildUsageRecord(code, t1, t2, t3, t4);
  if (record.empty()) return;
  // An argument vector, never a command line: a file name inside the record
  // stays data.
  const int pid = platform::StartProcess(reporter, {record});
  if (pid <= 0) {
    TEXAVO_LOG(kLogError, "ui", "ReportUsage", "cannot start %s", reporter.c_str());
    return;
  }
  std::thread([pid] { platform::WaitProcess(pid, -1); }).detach();
}

}  // namespace texavo
