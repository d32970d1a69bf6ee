#pragma once
#include <string>

// TCP port of the SOAP service; set once by ReadConfig before the service
// thread exists.
extern int g_port;

class COrrenConverterApp {
 public:
  // The whole life of the process; returns its exit code.
  int InitInstance();
  // g_port from the "port" key of section "Config" in "Config.ini" beside the
  // executable.
  void ReadConfig();
  // The port a stored value means: Base64 of a decimal number, read the way
  // strtol reads it (leading blanks, a sign, digits up to the first other
  // character). Empty, no digits, outside 1-65535 or beyond an int: 17920.
  static int PortFromConfigValue(const std::string& value);
};
