/*
 * Turns libcurl download progress into whole percentages and posts each change to the main window
 * along with the caller's parameter.
 */
#include "update/UpdateProCallBack.h"

#include "config/AppConfig.h"

namespace texavo {

void CUpdateProCallBack::Progress(CHttpRequest*, void* parameter, double total, double received) {
  // The total is 0 while still unknown; returning here avoids dividing by it.
  if (total == 0) return;
  const int percent = static_cast<int>(received / total * 100);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  if (MainWindowLink* window = AppConfig::Instance().mainWindow)
    window->Post(WM_UPDATE_PROGRESS, static_cast<uintptr_t>(percent),
                 reinterpret_cast<intptr_t>(parameter));
}

}  // namespace texavo
