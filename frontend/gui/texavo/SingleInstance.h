#pragma once
// A second start of the program hands its command line to the first one.
#include <chrono>
#include <string>

namespace texavo {

// The main window's findable name: its class and its title.
inline constexpr char kMainWindowTitle[] = "LumraTexavo";

// Finds the first instance's main window (by class and title, then by class
// alone), waiting up to wait for it to appear, as it does while the first
// instance is still starting. When found, brings it to the front and sends it
// the command line as UTF-8 copy-data with its terminating zero. True when
// the command line was handed over.
bool ForwardToFirstInstance(const std::string& commandLine, std::chrono::milliseconds wait);

// The text of received copy-data: the bytes up to the first zero. Empty for
// data above the 10240 bytes a window takes.
std::string CopyDataText(const std::string& bytes);

}  // namespace texavo
