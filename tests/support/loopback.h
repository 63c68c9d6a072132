// Loopback ports for the servers that tests start.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/eventually.h"

namespace tests::support {

// A port on 127.0.0.1 that is free at this moment.
int FreePort();
// Whether a listener accepts connections on 127.0.0.1 at the port. A connection to a
// port nobody listens on can meet itself (the kernel may pick the port it goes to as
// the one it comes from, and a connection that opens both ends at once succeeds): that
// one is no listener, and is not counted as one.
bool CanConnect(int port);
// A socket of the kernel's TCP tables (/proc/net/tcp and tcp6), as they print it: its
// addresses in hex ("0100007F:1F90"), its state ("0A" listens, "01" is connected) and
// its inode.
struct TcpSocket {
  std::string Local, Remote, State, Inode;
};
// The sockets whose local port is port, at this moment. The tables are no snapshot: a
// socket can be listed twice while they change under the reader.
std::vector<TcpSocket> TcpSocketsAt(int port);
// Whether the process, or one below it, holds a socket that listens on the TCP port
// (on 127.0.0.1 or on every address).
bool ListensOn(pid_t pid, int port);

// A server started on a port of its own: its process and that port.
struct Listening {
  pid_t Pid = -1;
  int Port = 0;
};
// Starts a server by start(port), a free port, and waits until that process listens
// there. A port that was free when picked can be taken by another test's server before
// this one binds it: a server that ends at its start while another process listens on
// its port is started again on another port. Pid -1 with the reason in whyNot when the
// server ends at its start for another reason or does not listen within the limit; name
// and log() (what the server wrote, may be empty) go into that reason.
Listening StartListening(const std::string& name, const std::function<pid_t(int port)>& start,
                         std::string& whyNot, const std::function<std::string()>& log = {},
                         std::chrono::milliseconds limit = kWaitLimit);

}  // namespace tests::support
