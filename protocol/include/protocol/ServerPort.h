#pragma once
// The port the server really listens on. Normally the configured one; when a
// program of another user holds that port, the server listens on a free port
// of its own instead. Either way it records the port in the user's runtime
// folder (mode 0700, so no other user can plant one), and the front end reads
// it there before each call.
#include <string>

namespace protocol {

// "<runtime folder>/LumraOrrenPDF.port"; "" without a runtime folder.
std::string ServerPortFile();
// Writes the port (replacing the file whole). False when it cannot.
bool WriteServerPort(int port);
// The recorded port, or 0 when there is none.
int ReadServerPort();

}  // namespace protocol
