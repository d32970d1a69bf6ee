#pragma once
// Who owns the sockets of loopback TCP connections: the uid of the socket at
// the other end of a connection, found by its local address (the peer's
// address and port) and remote address (ours) while the connection is open.
// Asked of the kernel's socket diagnostics first (one exact lookup), else read
// from /proc/net/tcp and /proc/net/tcp6. The server checks its peers with it,
// the front end the listener it connected to.
#include <sys/types.h>

#include <string>

namespace platform {

// peerIp and serverIp are IPv4 addresses in host byte order. -1 when no such
// socket is listed (or the listing is ambiguous).
long PeerUid(unsigned long peerIp, int peerPort, unsigned long serverIp, int serverPort);

// The same, over listing texts in the /proc/net/tcp and tcp6 formats.
long PeerUidFromListings(const std::string& tcp, const std::string& tcp6, unsigned long peerIp,
                         int peerPort, unsigned long serverIp, int serverPort);

// The uid owning the socket at the other end of the connected TCP socket fd
// (IPv4 or IPv6); -1 when it cannot be found.
long TcpPeerOwner(int fd);

// The uid of a socket listening on TCP port `port` (any local address, IPv4 or
// IPv6); -1 when none listens.
long TcpListenerOwner(int port);

}  // namespace platform
