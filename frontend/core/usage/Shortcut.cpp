/*
 * Writes a desktop entry for the executable into the user's desktop folder, unless an entry of the
 * same name already sits in the shared launcher folder. The entry is written under a ".part" name,
 * made executable and only then renamed, so the final name appears only for a complete file. Any
 * failing step removes the partial file and returns false.
 */
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/KnownFolders.h"
#include "usage/Usage.h"
#include "utility/CheckPath.h"
#include "utility/Helpers.h"

namespace texavo {
namespace {

constexpr char kShortcutName[] = "LumraTexavo";
constexpr char kCommonLaunchers[] = "/usr/share/applications";

// A string value of a desktop entry: backslash, line breaks and tabs escaped.
std::string EscapeValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One quoted argument of "Exec": the quoting rules first, then field codes
// ("%") doubled, then the general string escapes.
std::string ExecArgument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // Example: a"b becomes "a\"b" above, and EscapeValue then doubles that backslash, giving
  // "a\\"b".
  return EscapeValue(quoted);
}

}  // namespace

bool CreateDesktopShortcut() {
  const std::string fileName = std::string(kShortcutName) + ".desktop";
  // An entry already installed for all users counts as success, and nothing is written.
  if (QC_CHECKPATH::QC_FileExist(std::string(kCommonLaunchers) + "/" + fileName)) return true;

  const std::string target = ExecutableDirectory() + "/Texavo";
  const std::string workingFolder = target.substr(0, target.find_last_of("\\/"));
  const std::string desktop = platform::DesktopFolder();
  if (desktop.empty() || !CreateDirectoryTree(desktop)) return false;

  const std::string path = desktop + "/" + fileName;
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Version=1.0\n"
        << "Name=" << kShortcutName << "\n"
        << "Exec=" << ExecArgument(target) << "\n"
        << "Path=" << EscapeValue(workingFolder) << "\n"
        << "Terminal=false\n";
    out.close();
    // Checked after close so that an error while flushing also counts as a failure.
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  // Desktops start only launchers that carry the execute bit.
  if (::chmod(temporary.c_str(), 0755) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
    // A failed chmod or rename removes only the .part file; an entry already at path is left as it
    // was.
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace texavo
