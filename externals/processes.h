// Program addresses: the player's own remote address.
#pragma once

#include "platform/mactypes.h"

#include <string>

// "eppc://", the dotted IPv4 address of the interface of the default route
// (127.0.0.1 when there is none), "/" and the player's name.
void getaddress(StringPtr out);

// Whether the text is the address of a program another machine offers: an
// "eppc://" URL (the scheme in any case) whose host lists a program whose
// name, its escapes decoded, is the URL's path without its leading slashes
// (case ignored). The host is asked again at every check.
bool stringIsValidApplicationURL(ConstStr255Param text);
// Whether the text is the player's own address (exactly) or the name of a
// program of this machine (case ignored).
bool stringIsValidLocalProcess(ConstStr255Param text);

namespace velprocess {
// A URL path's percent escapes decoded.
std::string urldecode(const std::string& text);
// The dotted IPv4 address of the interface that the default route leaves
// by, read from the route table; empty when there is no default route or
// the interface has no IPv4 address. The table's path is an argument for
// tests.
std::string defaultinterfaceaddress(const char* routes = "/proc/net/route");
} // namespace velprocess
