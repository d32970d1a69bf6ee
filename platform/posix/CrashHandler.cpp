#include "platform/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/KnownFolders.h"

// The handler runs after memory may be corrupted, so it works from buffers
// filled at install time and calls only open/read/write/close and backtrace
// (whose unwinder is loaded in advance); localtime_r is the one exception.

namespace platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kPathMax = 4096;

char g_pathStem[kPathMax];  // "<temp>/<prefix>"
std::atomic<bool> g_handling{false};

// Fixed-capacity text built without allocation.
class Text {
 public:
  void Add(const char* s) {
    while (*s && len_ + 1 < sizeof buf_) buf_[len_++] = *s++;
    buf_[len_] = 0;
  }
  void Unsigned(uint64_t v, unsigned base = 10, int minDigits = 1) {
    char digits[32];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[v % base];
      v /= base;
    } while (v != 0 || n < minDigits);
    while (n > 0 && len_ + 1 < sizeof buf_) buf_[len_++] = digits[--n];
    buf_[len_] = 0;
  }
  void Signed(int64_t v) {
    if (v < 0) {
      Add("-");
      Unsigned(static_cast<uint64_t>(-(v + 1)) + 1);
    } else {
      Unsigned(static_cast<uint64_t>(v));
    }
  }
  const char* c_str() const { return buf_; }
  size_t size() const { return len_; }

 private:
  char buf_[kPathMax + 64] = {};
  size_t len_ = 0;
};

void WriteText(int fd, const Text& t) { (void)!write(fd, t.c_str(), t.size()); }

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "?";
  }
}

bool TracedNow() {
  int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return false;
  buf[n] = 0;
  const char* p = strstr(buf, "TracerPid:");
  if (!p) return false;
  p += strlen("TracerPid:");
  while (*p == ' ' || *p == '\t') ++p;
  return *p != '0';
}

// Creates the dump file; a second crash in the same second gets "-2", "-3" ...
// rather than replacing the first. O_EXCL|O_NOFOLLOW: the temporary folder may
// be shared, and a planted link must not redirect the write.
int CreateDumpFile() {
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  for (int attempt = 1; attempt < 100; ++attempt) {
    Text path;
    path.Add(g_pathStem);
    path.Add("-");
    path.Unsigned(static_cast<uint64_t>(tm.tm_year) + 1900, 10, 4);
    path.Unsigned(static_cast<uint64_t>(tm.tm_mon) + 1, 10, 2);
    path.Unsigned(static_cast<uint64_t>(tm.tm_mday), 10, 2);
    path.Add("-");
    path.Unsigned(static_cast<uint64_t>(tm.tm_hour), 10, 2);
    path.Unsigned(static_cast<uint64_t>(tm.tm_min), 10, 2);
    path.Unsigned(static_cast<uint64_t>(tm.tm_sec), 10, 2);
    if (attempt > 1) {
      path.Add("-");
      path.Unsigned(static_cast<uint64_t>(attempt));
    }
    path.Add(".dmp");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void CopyFile(const char* from, int to) {
  int fd = open(from, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) (void)!write(to, buf, static_cast<size_t>(n));
  close(fd);
}

void WriteDump(int sig, const siginfo_t* info) {
  int fd = CreateDumpFile();
  if (fd < 0) return;
  Text head;
  head.Add("signal: ");
  head.Signed(sig);
  head.Add(" (");
  head.Add(SignalName(sig));
  head.Add(")\ncode: ");
  head.Signed(info ? info->si_code : 0);
  head.Add("\naddress: 0x");
  head.Unsigned(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, 16);
  head.Add("\npid: ");
  head.Signed(getpid());
  head.Add("\nthread: ");
  head.Signed(gettid());
  head.Add("\n\nbacktrace:\n");
  WriteText(fd, head);
  void* frames[128];
  int count = backtrace(frames, 128);
  backtrace_symbols_fd(frames, count, fd);
  // The mappings turn the raw addresses above into module offsets later.
  Text maps;
  maps.Add("\nmaps:\n");
  WriteText(fd, maps);
  CopyFile("/proc/self/maps", fd);
  close(fd);
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  // SA_RESETHAND has restored the default action already. Only the first
  // crashing thread writes; any other one just ends the process.
  if (!g_handling.exchange(true) && !TracedNow()) WriteDump(sig, info);
  // Still blocked while we run: delivered with the default action on return.
  // A real fault also recurs when the instruction is retried.
  raise(sig);
}

}  // namespace

void InstallCrashHandler(const std::string& prefix) {
  std::string stem = TempFolder() + "/" + prefix;
  if (stem.size() >= sizeof g_pathStem - 32) return;
  std::memcpy(g_pathStem, stem.c_str(), stem.size() + 1);

  // The first call loads libgcc's unwinder; later calls do not allocate.
  void* warmUp[4];
  backtrace(warmUp, 4);

  // A stack overflow leaves no room on the faulting stack for the handler.
  static char* altStack = nullptr;
  if (!altStack) {
    size_t size = 64 * 1024;
    if (static_cast<size_t>(SIGSTKSZ) > size) size = static_cast<size_t>(SIGSTKSZ);
    altStack = static_cast<char*>(std::malloc(size));
    if (altStack) {
      stack_t ss{};
      ss.ss_sp = altStack;
      ss.ss_size = size;
      sigaltstack(&ss, nullptr);
    }
  }

  struct sigaction sa {};
  sa.sa_sigaction = OnFatalSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
}

}  // namespace platform
