// Program addresses: the player's own remote address.
#pragma once

#include "platform/mactypes.h"
#include "platform/process.h"

#include <string>
#include <vector>

// "eppc://", the dotted IPv4 address of the interface of the default route
// (127.0.0.1 when there is none), "/" and the player's name.
void getaddress(StringPtr out);

// Whether the text is the address of a program another machine offers: an
// "eppc://" URL (the scheme in any case) whose host lists a program whose
// name, its escapes decoded, is the URL's path without its leading slashes
// (case ignored). The host is asked again at every check.
bool stringIsValidApplicationURL(ConstStr255Param text);
// The serial number of the program of this machine that an "eppc://" URL
// whose host is this machine's address names by its path (escapes decoded,
// case ignored), as stringtopsnX finds it: 0 found, 1 for any other text,
// a URL of another machine among them. Nothing is asked over the network.
[[nodiscard]] SInt16 urltopsn(ConstStr255Param text, ProcessSerialNumber* psn);
// Whether the text is the player's own address (exactly) or the name of a
// program of this machine (case ignored).
bool stringIsValidLocalProcess(ConstStr255Param text);

// The serial number of the program the text names: the player's own process
// for its own address (exactly), else the first program of this machine
// whose name is the text (case ignored). 0 found, 1 not found.
[[nodiscard]] SInt16 stringtopsnX(ConstStr255Param text, ProcessSerialNumber* psn);

namespace velprocess {
// A program of this machine that events reach: its name (Mac Roman), its
// serial number ({0, kCurrentProcess} for the player itself, else {0, pid})
// and the bus name it is reached at (empty for the player itself).
struct program {
    std::string name;
    ProcessSerialNumber psn;
    std::string busname;
};
// The players on the bus, the player itself first; the player alone when
// there is no bus. A player that does not tell its name is left out.
std::vector<program> localprograms();
// The bus name of the program of that serial number (empty for the player
// itself or an unknown number).
std::string busnameof(const ProcessSerialNumber& psn);

// The name of the program a listed URL names: its path after the host, its
// leading slashes removed and its escapes replaced (UTF-8, as the list
// carries it; a stray "%" stands for itself).
std::string programpath(const std::string& url);

// The dotted IPv4 address of the interface that the default route leaves
// by, read from the route table; empty when there is no default route or
// the interface has no IPv4 address. The table's path is an argument for
// tests.
std::string defaultinterfaceaddress(const char* routes = "/proc/net/route");
} // namespace velprocess
