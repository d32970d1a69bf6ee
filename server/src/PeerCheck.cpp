#include "PeerCheck.h"

#include <arpa/inet.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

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

// Scans one listing; counts matches and remembers their uid (-2 when two
// matches disagree).
void Scan(const std::string& listing, const std::string& local, const std::string& remote,
          long* uid, int* matches) {
  std::istringstream lines(listing);
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, localField, remoteField, state, queues, timer, retransmits;
    long owner = -1;
    if (!(fields >> slot >> localField >> remoteField >> state >> queues >> timer >> retransmits >>
          owner)) {
      continue;
    }
    if (localField != local || remoteField != remote) continue;
    *uid = (*matches == 0 || *uid == owner) ? owner : -2;
    ++*matches;
  }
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
  return PeerUidFromListings(ReadAll("/proc/net/tcp"), ReadAll("/proc/net/tcp6"), peerIp, peerPort,
                             serverIp, serverPort);
}
