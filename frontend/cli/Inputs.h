#pragma once
// The files named on the command line, folders expanded.
#include <string>
#include <vector>

namespace texavo::cli {

struct Input {
  std::string path;    // absolute
  std::string reason;  // why it cannot be converted; "" when it can
};

// Each argument in order: a file as it is (with a reason when it does not
// exist or does not fit the mode), a folder as the files below it that fit the
// mode, in name order. A file named twice is listed once.
std::vector<Input> ExpandInputs(int mode, const std::vector<std::string>& arguments);

}  // namespace texavo::cli
