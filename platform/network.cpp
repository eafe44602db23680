/*
 * Probes IPv4 and IPv6 with throwaway sockets and returns a heap context, which the caller gives
 * back through closecontext.
 */
#include "platform/network.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <climits>

namespace velnetwork {

Context* opencontext() {
    int v4 = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int v6 = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (v4 < 0 && v6 < 0) return nullptr;
    auto* c = new Context;
    c->ipv4 = v4 >= 0;
    c->ipv6 = v6 >= 0;
    if (v4 >= 0) ::close(v4);
    if (v6 >= 0) ::close(v6);
    char name[HOST_NAME_MAX + 1]{};
    // The zeroed buffer is one byte longer than the size passed, so a name cut short still ends in
    // a zero.
    if (::gethostname(name, sizeof name - 1) == 0) c->hostname = name;
    return c;
}

void closecontext(Context* context) { delete context; }

} // namespace velnetwork
