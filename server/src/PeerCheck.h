#pragma once
// Who is on the other end of an accepted loopback TCP connection. The peer's
// socket is found in /proc/net/tcp and /proc/net/tcp6 by its local address
// (the peer's address and port) and remote address (ours); its owner's uid is
// listed there while the connection is open.
#include <sys/types.h>
#include <string>

// peerIp and serverIp are IPv4 addresses in host byte order. -1 when no such
// socket is listed (or the listing is ambiguous).
long PeerUid(unsigned long peerIp, int peerPort, unsigned long serverIp, int serverPort);

// The same, over listing texts in the /proc/net/tcp and tcp6 formats.
long PeerUidFromListings(const std::string& tcp, const std::string& tcp6, unsigned long peerIp,
                         int peerPort, unsigned long serverIp, int serverPort);
