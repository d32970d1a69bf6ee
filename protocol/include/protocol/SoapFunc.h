#pragma once
// The front end's client of the conversion service. Each call opens its own
// connection (and its own SOAP context, so the two worker pools may call at the
// same time), with 3-second receive and send time-outs. Returns 0 or the
// toolkit's error number; failures are logged as "soap error:%d,%s,%s\n".
#include <functional>
#include <string>

class CSoapFunc {
 public:
  // "http://localhost:%d"
  static void SetPort(int port);
  static std::string Endpoint();

  // Receives every failure line: the wrapper's name ("CSoapFunc::getCountPage"),
  // the source line and the text.
  using LogSink = std::function<void(const char* function, int line, const std::string& text)>;
  static void SetLogSink(LogSink sink);

  static int getCountPage(const std::string& request, std::string* response);
  static int checkPassword(const std::string& request, std::string* response);
  static int startConvert(const std::string& request, std::string* response);
  static int getConvertStatus(std::string* response);
};
