#pragma once
// The front end's client of the conversion service. Each call opens its own
// connection (and its own SOAP context, so the two worker pools may call at the
// same time), with 3-second receive and send time-outs. Returns 0 or the
// toolkit's error number; failures are logged as "soap error:%d,%s,%s\n".
// Nothing is sent to a listener that another user owns (the request carries
// file paths and passwords): such a call fails with kForeignListener.
#include <functional>
#include <string>

class CSoapFunc {
 public:
  // The call's result when the port's listener belongs to another user.
  static constexpr int kForeignListener = -600;

  // "http://localhost:%d" with the configured port, or, after
  // UseRecordedPort(true), the port the server recorded (protocol::ReadServerPort)
  // when there is one.
  static void SetPort(int port);
  static void UseRecordedPort(bool use);
  static int Port();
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
