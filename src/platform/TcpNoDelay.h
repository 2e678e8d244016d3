#pragma once

namespace kolvi {

// Qt's HTTP layer leaves Nagle's algorithm on and gives no access to its sockets. It writes a
// request's head and body in separate pieces, so on a reused connection the body's last piece
// waits for the peer's delayed acknowledgment of the previous one: about 40 ms added to most
// requests that carry a body. Every request we send is written whole at once, so the process's
// own TCP connections are switched to sending at once instead.
class TcpNoDelay {
public:
    // Sets TCP_NODELAY on every connected or connecting TCP socket of this process that lacks it;
    // returns how many it set. Any thread; costs a listing of the process's open files.
    static int applyToOpenConnections();
};

} // namespace kolvi
