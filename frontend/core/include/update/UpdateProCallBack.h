#pragma once
// Download progress to the main window: WM_UPDATE_PROGRESS, posted, with the
// percent received and the callback parameter (the downloading thread). The
// percent is posted only when it changes, and not at all while the size is
// unknown.
#include "update/HttpRequest.h"

namespace texavo {

class CUpdateProCallBack : public CLibcurlCallback {
 public:
  void Progress(CHttpRequest* request, void* parameter, double total, double received) override;

 private:
  int lastPercent_ = -1;
};

}  // namespace texavo
