#pragma once
// What the desktop does with a result: open it with its default application,
// or show it selected in the file manager.
#include <string>

namespace texavo {

// Opens a file or folder with the desktop's default application; never runs it.
void OpenWithDefaultApplication(const std::string& path);

// Asks the file manager to show path selected (org.freedesktop.FileManager1
// ShowItems on the session bus); without one the containing folder is opened.
void ShowInFolder(const std::string& path);

}  // namespace texavo
