#include "platform/SocketOwner.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

std::string ReadAll(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The kernel prints each 32-bit word of an address as "%08X" of its
// network-order bytes read as a host integer, then ":" and the port in hex.
std::string Endpoint4(unsigned long ip, int port) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X:%04X", htonl(static_cast<uint32_t>(ip)), port & 0xFFFF);
  return text;
}

// An IPv4 address as an IPv4-mapped IPv6 address (::ffff:a.b.c.d).
std::string Endpoint6(unsigned long ip, int port) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "0000000000000000%08X", htonl(0x0000FFFFu));
  return prefix + Endpoint4(ip, port);
}

// Scans one listing for lines whose two addresses are exactly these; counts
// them and remembers their uid (-2 when two matches disagree). Lines read
// "sl: local remote st queues timer retransmits uid ...".
void Scan(const std::string& listing, const std::string& local, const std::string& remote,
          long* uid, int* matches) {
  const std::string both = " " + local + " " + remote + " ";
  for (size_t at = listing.find(both); at != std::string::npos;
       at = listing.find(both, at + both.size())) {
    std::istringstream fields(listing.substr(at + both.size(), 80));
    std::string state, queues, timer, retransmits;
    long owner = -1;
    if (!(fields >> state >> queues >> timer >> retransmits >> owner)) continue;
    *uid = (*matches == 0 || *uid == owner) ? owner : -2;
    ++*matches;
  }
}

// Asks the kernel for the one socket of `family` whose local end is
// source/sourcePort and remote end destination/destinationPort (addresses as
// the four network-order words of inet_diag_sockid): constant time, where the
// listings grow with every connection in TIME_WAIT. -1 when the socket is not
// found or the interface is unavailable.
long SocketUidBySockDiag(int family, const uint32_t (&source)[4], int sourcePort,
                         const uint32_t (&destination)[4], int destinationPort) {
  const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return -1;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = static_cast<uint8_t>(family);
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0u;
  inet_diag_sockid& id = message.request.id;
  id.idiag_sport = htons(static_cast<uint16_t>(sourcePort));
  id.idiag_dport = htons(static_cast<uint16_t>(destinationPort));
  for (int i = 0; i < 4; ++i) {
    id.idiag_src[i] = source[i];
    id.idiag_dst[i] = destination[i];
  }
  id.idiag_if = 0;
  id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  long uid = -1;
  if (sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
             sizeof kernel) == static_cast<ssize_t>(sizeof message)) {
    alignas(nlmsghdr) char buffer[8192];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    auto* reply = reinterpret_cast<nlmsghdr*>(buffer);
    if (n > 0 && NLMSG_OK(reply, static_cast<unsigned>(n)) &&
        reply->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        reply->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      uid = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply))->idiag_uid;
    }
  }
  close(fd);
  return uid;
}

// An IPv4 address (host order) as inet_diag_sockid words for family: plain,
// or IPv4-mapped IPv6.
void PutIpv4(int family, unsigned long ip, uint32_t (&words)[4]) {
  if (family == AF_INET) {
    words[0] = htonl(static_cast<uint32_t>(ip));
  } else {
    words[2] = htonl(0x0000FFFFu);
    words[3] = htonl(static_cast<uint32_t>(ip));
  }
}

// The words and port of a socket address.
bool AddressWords(const sockaddr_storage& address, uint32_t (&words)[4], int* port) {
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    words[0] = in.sin_addr.s_addr;
    *port = ntohs(in.sin_port);
    return true;
  }
  if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    std::memcpy(words, &in6.sin6_addr, sizeof words);
    *port = ntohs(in6.sin6_port);
    return true;
  }
  return false;
}

}  // namespace

long PeerUidFromListings(const std::string& tcp, const std::string& tcp6, unsigned long peerIp,
                         int peerPort, unsigned long serverIp, int serverPort) {
  long uid = -1;
  int matches = 0;
  Scan(tcp, Endpoint4(peerIp, peerPort), Endpoint4(serverIp, serverPort), &uid, &matches);
  Scan(tcp6, Endpoint6(peerIp, peerPort), Endpoint6(serverIp, serverPort), &uid, &matches);
  return matches > 0 && uid >= 0 ? uid : -1;
}

long PeerUid(unsigned long peerIp, int peerPort, unsigned long serverIp, int serverPort) {
  for (const int family : {AF_INET, AF_INET6}) {
    uint32_t peer[4] = {};
    uint32_t server[4] = {};
    PutIpv4(family, peerIp, peer);
    PutIpv4(family, serverIp, server);
    const long uid = SocketUidBySockDiag(family, peer, peerPort, server, serverPort);
    if (uid >= 0) return uid;
  }
  return PeerUidFromListings(ReadAll("/proc/net/tcp"), ReadAll("/proc/net/tcp6"), peerIp, peerPort,
                             serverIp, serverPort);
}

long TcpPeerOwner(int fd) {
  sockaddr_storage local{};
  sockaddr_storage remote{};
  socklen_t localSize = sizeof local;
  socklen_t remoteSize = sizeof remote;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteSize) != 0 ||
      local.ss_family != remote.ss_family) {
    return -1;
  }
  uint32_t ours[4] = {};
  uint32_t theirs[4] = {};
  int ourPort = 0;
  int theirPort = 0;
  if (!AddressWords(local, ours, &ourPort) || !AddressWords(remote, theirs, &theirPort)) return -1;
  // The other end's socket has their address as its local one.
  const long uid = SocketUidBySockDiag(local.ss_family, theirs, theirPort, ours, ourPort);
  if (uid >= 0 || local.ss_family != AF_INET) return uid;
  return PeerUidFromListings(ReadAll("/proc/net/tcp"), "", ntohl(theirs[0]), theirPort,
                             ntohl(ours[0]), ourPort);
}

long TcpListenerOwner(int port) {
  // Few sockets listen: the listings are cheap to read. Lines read
  // "sl: local remote st ... uid"; state 0A is LISTEN.
  char suffix[8];
  std::snprintf(suffix, sizeof suffix, ":%04X", port & 0xFFFF);
  for (const char* listing : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::istringstream lines(ReadAll(listing));
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits;
      long uid = -1;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) {
        continue;
      }
      if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, suffix) == 0) {
        return uid;
      }
    }
  }
  return -1;
}

}  // namespace platform
