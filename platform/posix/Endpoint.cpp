#include "platform/Endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/KnownFolders.h"
#include "posix/UniqueFd.h"

// Wire format, both directions: a 4-byte kind and a 4-byte length (host order:
// both ends are on this machine) followed by the payload. Every request gets one
// reply, sent after the owner's handler has run, which makes the sends
// synchronous.

namespace platform {
namespace {

enum Kind : uint32_t { kQueryTitle = 1, kCopyData = 2, kClose = 3, kActivate = 4 };
enum Status : uint32_t { kOk = 0, kRefused = 1 };

constexpr uint32_t kMaxPayload = 16u << 20;
// A peer that stops talking mid-message must not stall the owner.
constexpr int kServerIoTimeoutMs = 5000;
// How long a sender waits for the owner's handler (SendMessage has no limit, but
// a hung owner must not hang its callers forever).
constexpr int kReplyTimeoutMs = 60000;

struct Header {
  uint32_t kind;
  uint32_t length;
};

bool SocketPath(const std::string& className, std::string* path) {
  std::string root = RuntimeFolder();
  if (root.empty()) return false;
  *path = root + "/" + SafeName(className) + ".sock";
  return true;
}

// A socket address for path. sun_path holds only 107 bytes, so a longer path
// is reached through a descriptor of its folder.
class SocketAddress {
 public:
  explicit SocketAddress(const std::string& path) {
    addr_.sun_family = AF_UNIX;
    std::string name = path;
    if (name.size() >= sizeof addr_.sun_path) {
      size_t slash = path.rfind('/');
      folder_.reset(open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!folder_) return;
      name = "/proc/self/fd/" + std::to_string(folder_.get()) + path.substr(slash);
      if (name.size() >= sizeof addr_.sun_path) return;
    }
    std::memcpy(addr_.sun_path, name.c_str(), name.size() + 1);
    valid_ = true;
  }
  bool valid() const { return valid_; }
  sockaddr* get() { return reinterpret_cast<sockaddr*>(&addr_); }
  socklen_t size() const { return sizeof addr_; }

 private:
  sockaddr_un addr_{};
  UniqueFd folder_;
  bool valid_ = false;
};

void SetTimeouts(int fd, int ms) {
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// The peer's credentials; false unless it runs as our own user.
bool PeerIsSameUser(int fd, int* pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (cred.uid != getuid()) return false;
  if (pid) *pid = cred.pid;
  return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteFrame(int fd, uint32_t kind, const std::string& payload) {
  if (payload.size() > kMaxPayload) return false;
  Header h{kind, static_cast<uint32_t>(payload.size())};
  return WriteAll(fd, &h, sizeof h) && WriteAll(fd, payload.data(), payload.size());
}

bool ReadFrame(int fd, uint32_t* kind, std::string* payload) {
  Header h{};
  if (!ReadAll(fd, &h, sizeof h) || h.length > kMaxPayload) return false;
  payload->resize(h.length);
  if (!ReadAll(fd, payload->data(), h.length)) return false;
  *kind = h.kind;
  return true;
}

// Connects to a live owner of our own user; an empty fd when there is none.
UniqueFd Connect(const std::string& className, int* pid) {
  std::string path;
  if (!SocketPath(className, &path)) return {};
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return {};
  SocketAddress addr(path);
  if (!addr.valid()) return {};
  int rc;
  do {
    rc = connect(fd.get(), addr.get(), addr.size());
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 || !PeerIsSameUser(fd.get(), pid)) return {};
  SetTimeouts(fd.get(), kReplyTimeoutMs);
  return fd;
}

// One request, one reply. reply may be null.
bool Request(const std::string& className, uint32_t kind, const std::string& payload,
             std::string* reply) {
  UniqueFd fd = Connect(className, nullptr);
  if (!fd || !WriteFrame(fd.get(), kind, payload)) return false;
  uint32_t status = kRefused;
  std::string body;
  if (!ReadFrame(fd.get(), &status, &body) || status != kOk) return false;
  if (reply) *reply = std::move(body);
  return true;
}

}  // namespace

struct Endpoint::Impl {
  std::string path;
  std::string title;
  EndpointHandlers handlers;
  UniqueFd ownerLock;  // held while serving: one owner per class
  UniqueFd listener;
  UniqueFd wakeRead, wakeWrite;
  std::thread thread;
  bool selfOwned = false;  // set when destroyed from its own thread

  void Run() {
    pollfd fds[2] = {{listener.get(), POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
    for (;;) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      if (fds[0].revents & POLLIN) {
        UniqueFd client(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client) ServeClient(client.get());
      }
    }
  }

  void ServeClient(int fd) {
    if (!PeerIsSameUser(fd, nullptr)) return;
    SetTimeouts(fd, kServerIoTimeoutMs);
    uint32_t kind = 0;
    std::string payload;
    // A finder connects and leaves without a request.
    while (ReadFrame(fd, &kind, &payload)) {
      std::string reply;
      uint32_t status = kOk;
      switch (kind) {
        case kQueryTitle:
          reply = title;
          break;
        case kCopyData:
          if (handlers.onCopyData) handlers.onCopyData(payload);
          break;
        case kClose:
          if (handlers.onClose) handlers.onClose();
          break;
        case kActivate:
          if (handlers.onActivate) handlers.onActivate();
          break;
        default:
          status = kRefused;
      }
      if (!WriteFrame(fd, status, reply)) return;
    }
  }
};

std::unique_ptr<Endpoint> Endpoint::Serve(const std::string& className, const std::string& title,
                                          EndpointHandlers handlers) {
  auto impl = std::make_unique<Impl>();
  if (!SocketPath(className, &impl->path)) return nullptr;
  impl->title = title;
  impl->handlers = std::move(handlers);

  // The lock file decides between two processes starting to serve at once; the
  // socket file alone cannot, since a stale one must be replaced.
  std::string lockPath = impl->path + ".lock";
  impl->ownerLock.reset(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!impl->ownerLock || flock(impl->ownerLock.get(), LOCK_EX | LOCK_NB) != 0) return nullptr;

  unlink(impl->path.c_str());
  impl->listener.reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!impl->listener) return nullptr;
  SocketAddress addr(impl->path);
  if (!addr.valid() || bind(impl->listener.get(), addr.get(), addr.size()) != 0) return nullptr;
  if (listen(impl->listener.get(), 16) != 0) {
    unlink(impl->path.c_str());
    return nullptr;
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    unlink(impl->path.c_str());
    return nullptr;
  }
  impl->wakeRead.reset(pipeFds[0]);
  impl->wakeWrite.reset(pipeFds[1]);
  impl->thread = std::thread([raw = impl.get()] {
    raw->Run();
    if (raw->selfOwned) delete raw;
  });
  return std::unique_ptr<Endpoint>(new Endpoint(std::move(impl)));
}

Endpoint::Endpoint(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Endpoint::~Endpoint() {
  // Remove the name first so nobody finds an endpoint that no longer answers.
  unlink(impl_->path.c_str());
  char byte = 1;
  (void)!write(impl_->wakeWrite.get(), &byte, 1);
  if (impl_->thread.get_id() == std::this_thread::get_id()) {
    // Destroyed from one of its own handlers: the thread ends when it returns.
    impl_->thread.detach();
    impl_->selfOwned = true;
    (void)impl_.release();  // the thread frees it once the handler has returned
    return;
  }
  impl_->thread.join();
}

bool Endpoint::Find(const std::string& className, const std::string& title, int* pid) {
  int ownerPid = 0;
  UniqueFd fd = Connect(className, &ownerPid);
  if (!fd) return false;
  if (!title.empty()) {
    std::string ownerTitle;
    uint32_t status = kRefused;
    if (!WriteFrame(fd.get(), kQueryTitle, {}) || !ReadFrame(fd.get(), &status, &ownerTitle) ||
        status != kOk || ownerTitle != title)
      return false;
  }
  if (pid) *pid = ownerPid;
  return true;
}

bool Endpoint::SendCopyData(const std::string& className, const std::string& bytes) {
  return Request(className, kCopyData, bytes, nullptr);
}

bool Endpoint::SendClose(const std::string& className) {
  return Request(className, kClose, {}, nullptr);
}

bool Endpoint::SendActivate(const std::string& className) {
  return Request(className, kActivate, {}, nullptr);
}

}  // namespace platform
