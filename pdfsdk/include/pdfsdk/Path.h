#pragma once
// Path helpers. "/" and "\\" are both separators.
#include <string>

namespace PdfSdk::Path {

std::string Combine(const std::string& folder, const std::string& name);
std::string GetFileName(const std::string& path);
std::string GetDirectoryName(const std::string& path);
// Replaces the extension (from the last '.' of the file name); adds it when
// there is none. ext includes its dot.
std::string ChangeExtension(const std::string& path, const std::string& ext);
// Copies without overwriting; throws std::runtime_error on failure.
void CopyFile(const std::string& from, const std::string& to);

}  // namespace PdfSdk::Path
