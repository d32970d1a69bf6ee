#pragma once

namespace testsupport {

// A loopback TCP port that was free a moment ago; nobody listens there now.
int FreeLoopbackPort();

}  // namespace testsupport
