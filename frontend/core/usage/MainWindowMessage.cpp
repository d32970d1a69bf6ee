/*
 * Hands a text to the main window as a WM_SHOW_MESSAGE carrying a heap copy, or logs and drops it
 * when no main window is registered.
 */
#include "config/AppConfig.h"
#include "config/Log.h"
#include "config/MainWindowLink.h"
#include "usage/Usage.h"

namespace texavo {

void ShowMessageOnMainWindow(const std::string& text) {
  MainWindowLink* window = AppConfig::Instance().mainWindow;
  if (window == nullptr) {
    TEXAVO_LOG(kLogError, "ui", "ShowMessageOnMainWindow", "no main window, message dropped: %s",
               text.c_str());
    return;
  }
  // The handler owns the string and deletes it.
  window->Send(WM_SHOW_MESSAGE, 0, reinterpret_cast<intptr_t>(new std::string(text)));
}

}  // namespace texavo
