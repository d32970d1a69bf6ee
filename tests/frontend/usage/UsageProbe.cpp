// Runs the usage functions from whatever folder it is copied into, since they
// look for "Config.ini" and the reporter in the program's own folder.
//   usage_probe <result file> agent | shortcut | report <code> <t1> <t2> <t3> <t4>
#include <fstream>
#include <string>

#include "usage/Usage.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string command = argv[2];
  std::string result;
  if (command == "agent") {
    result = texavo::ReadAgentCode();
  } else if (command == "shortcut") {
    result = texavo::CreateDesktopShortcut() ? "1" : "0";
  } else if (command == "report" && argc == 8) {
    texavo::ReportUsage(std::stoi(argv[3]), argv[4], argv[5], argv[6], argv[7]);
    result = "reported";
  } else {
    return 2;
  }
  std::ofstream(argv[1]) << result;
  return 0;
}
