#pragma once
// The SDK's log writer. The host installs a sink; MuPDF's warnings and errors
// are routed to it as well. Without a sink lines are dropped.
#include <functional>
#include <string>

namespace PdfSdk {

void SetLogSink(std::function<void(const std::string&)> sink);
void WriteLog(const std::string& text);

}  // namespace PdfSdk
