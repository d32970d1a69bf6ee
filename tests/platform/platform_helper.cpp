// Second process for the platform tests. Usage: platform_helper <mode> [args]
//   hold-mutex <name>              hold the mutex until killed
//   serve <class> <title> <log>    serve an endpoint, log what arrives, exit on close
//   crash <prefix> segv|abort      install the crash handler and crash
//   debugger                       exit 1 when a debugger is attached, else 0
//   args <file> <args...>          write each argument on a line of <file>
//   fds <file>                     write the open descriptor numbers to <file>
//   exit <code>                    exit with <code>
//   sleep                          sleep until killed
//   touch-mb <n>                   touch n MB of memory, then sleep until killed
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/CrashHandler.h"
#include "platform/Endpoint.h"
#include "platform/NamedMutex.h"
#include "platform/Process.h"

namespace {

char* volatile g_keep;  // keeps the touched memory from being optimised away

[[noreturn]] void SleepForever() {
  for (;;) pause();
}

std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    out += "0123456789abcdef"[c >> 4];
    out += "0123456789abcdef"[c & 15];
  }
  return out;
}

int Serve(const std::string& className, const std::string& title, const std::string& log) {
  std::mutex m;
  std::condition_variable cv;
  bool closed = false;
  auto append = [&](const std::string& line) { std::ofstream(log, std::ios::app) << line << "\n"; };
  platform::EndpointHandlers handlers;
  handlers.onCopyData = [&](const std::string& bytes) { append("copydata " + Hex(bytes)); };
  handlers.onActivate = [&] { append("activate"); };
  handlers.onClose = [&] {
    append("close");
    std::lock_guard<std::mutex> lock(m);
    closed = true;
    cv.notify_all();
  };
  auto endpoint = platform::Endpoint::Serve(className, title, handlers);
  if (!endpoint) return 2;
  std::unique_lock<std::mutex> lock(m);
  cv.wait(lock, [&] { return closed; });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return 100;
  const std::string& mode = args[0];
  if (mode == "hold-mutex" && args.size() == 2) {
    bool existed = false;
    auto mutex = platform::NamedMutex::Create(args[1], &existed);
    if (!mutex) return 2;
    SleepForever();
  }
  if (mode == "serve" && args.size() == 4) return Serve(args[1], args[2], args[3]);
  if (mode == "crash" && args.size() == 3) {
    platform::InstallCrashHandler(args[1]);
    if (args[2] == "abort") std::abort();
    // The address comes from a volatile so the compiler emits a plain store.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
    return 3;
  }
  if (mode == "debugger") return platform::IsDebuggerAttached() ? 1 : 0;
  if (mode == "args" && args.size() >= 2) {
    std::ofstream out(args[1]);
    for (size_t i = 2; i < args.size(); ++i) out << args[i] << "\n";
    return 0;
  }
  if (mode == "fds" && args.size() == 2) {
    std::ofstream out(args[1]);
    if (DIR* dir = opendir("/proc/self/fd")) {
      while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.') out << e->d_name << " ";
      closedir(dir);
    }
    return 0;
  }
  if (mode == "exit" && args.size() == 2) return std::atoi(args[1].c_str());
  if (mode == "sleep") SleepForever();
  if (mode == "touch-mb" && args.size() == 2) {
    size_t size = static_cast<size_t>(std::atoi(args[1].c_str())) << 20;
    char* block = static_cast<char*>(std::malloc(size));
    if (!block) return 2;
    std::memset(block, 1, size);
    g_keep = block;
    SleepForever();
  }
  return 100;
}
