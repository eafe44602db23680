// The networking context of the player: opened once at start-up, it checks
// that the sockets layer answers (a datagram socket of an Internet family can
// be made, then closed again) and keeps what a client of the network asks
// first: the families it can use and the machine's host name.
#pragma once

#include <string>

namespace velnetwork {

struct Context {
    bool ipv4 = false;   // the families a socket could be made for
    bool ipv6 = false;
    std::string hostname;
};

// A new context; null when no socket of either family can be made (the
// sockets layer is missing or refused to this process).
Context* opencontext();
// Closes a context (null is allowed).
void closecontext(Context* context);

} // namespace velnetwork
