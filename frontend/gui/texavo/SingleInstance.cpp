/*
 * Polls every 50 ms until the first instance's window is found or the deadline passes. It then
 * activates that window and sends the command line as copy-data; CopyDataText reads such data on
 * the receiving side.
 */
#include "SingleInstance.h"

#include <thread>

#include "platform/Endpoint.h"
#include "protocol/Contract.h"

namespace texavo {
namespace {

constexpr size_t kMaxCopyData = 10240;
constexpr auto kPoll = std::chrono::milliseconds(50);

bool FindMainWindow() {
  return platform::Endpoint::Find(protocol::kFrontEndWindowClass, kMainWindowTitle) ||
         platform::Endpoint::Find(protocol::kFrontEndWindowClass);
}

}  // namespace

bool ForwardToFirstInstance(const std::string& commandLine, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!FindMainWindow()) {
    // With a zero wait, the window is looked for once before giving up.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
  platform::Endpoint::SendActivate(protocol::kFrontEndWindowClass);
  std::string bytes = commandLine;
  // The zero is part of the sent bytes, so the receiver can cut the text at it.
  bytes.push_back('\0');
  return platform::Endpoint::SendCopyData(protocol::kFrontEndWindowClass, bytes);
}

std::string CopyDataText(const std::string& bytes) {
  if (bytes.size() > kMaxCopyData) return {};
  // c_str() stops at the first zero byte, so anything after the terminator is dropped.
  return std::string(bytes.c_str());
}

}  // namespace texavo
