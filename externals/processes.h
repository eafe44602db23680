// Program addresses: the player's own remote address.
#pragma once

#include "platform/mactypes.h"

#include <string>

// "eppc://", the dotted IPv4 address of the interface of the default route
// (127.0.0.1 when there is none), "/" and the player's name.
void getaddress(StringPtr out);

namespace velprocess {
// The dotted IPv4 address of the interface that the default route leaves
// by, read from the route table; empty when there is no default route or
// the interface has no IPv4 address. The table's path is an argument for
// tests.
std::string defaultinterfaceaddress(const char* routes = "/proc/net/route");
} // namespace velprocess
