#pragma once
// Who is on the other end of an accepted loopback TCP connection: the owner's
// uid of the peer's socket, found by its local address (the peer's address and
// port) and remote address (ours) while the connection is open. Asked of the
// kernel's socket diagnostics first (one exact lookup), else read from
// /proc/net/tcp and /proc/net/tcp6.
#include <sys/types.h>
#include <string>

// peerIp and serverIp are IPv4 addresses in host byte order. -1 when no such
// socket is listed (or the listing is ambiguous).
long PeerUid(unsigned long peerIp, int peerPort, unsigned long serverIp, int serverPort);

// The same, over listing texts in the /proc/net/tcp and tcp6 formats.
long PeerUidFromListings(const std::string& tcp, const std::string& tcp6, unsigned long peerIp,
                         int peerPort, unsigned long serverIp, int serverPort);
