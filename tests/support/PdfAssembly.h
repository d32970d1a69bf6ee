#pragma once
#include <string>
#include <vector>

namespace testsupport {

// The text of a PDF file: header, then objects[i] as object i + 1, a
// cross-reference table and a trailer whose /Root is object 1.
std::string AssemblePdf(const std::string& header, const std::vector<std::string>& objects);

}  // namespace testsupport
