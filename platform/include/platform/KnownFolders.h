#pragma once
// Per-user and per-process folders. None of them ends with a separator.
#include <string>

namespace platform {

std::string AppDataFolder();  // $XDG_DATA_HOME, default ~/.local/share
std::string TempFolder();     // $TMPDIR, default /tmp
std::string DesktopFolder();  // the XDG desktop folder, default ~/Desktop
std::string ConfigFolder();   // $XDG_CONFIG_HOME, default ~/.config
// $XDG_RUNTIME_DIR/texavo, else /tmp/texavo-<uid>; created with mode 0700.
// "" when it cannot be made or belongs to another user.
std::string RuntimeFolder();
std::string ExecutablePath();
std::string ExecutableFolder();

// A coordination name as a file name: A-Za-z0-9._{}- kept, anything else '_'.
std::string SafeName(const std::string& name);

}  // namespace platform
