// Loopback ports for the servers that tests start.
#pragma once

namespace tests::support {

// A port on 127.0.0.1 that is free at this moment.
int FreePort();
// Whether something accepts connections on 127.0.0.1 at the port.
bool CanConnect(int port);

}  // namespace tests::support
