#pragma once

namespace qm::test {

// A TCP connection to 127.0.0.1:port whose sends and receives each give up
// after timeoutSeconds (close-on-exec). The caller closes it; -1 when no
// connection could be made.
int ConnectToLoopback(int port, int timeoutSeconds);

}  // namespace qm::test
