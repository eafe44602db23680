// Program addresses: the player's own remote address.
#include "externals/processes.h"

#include "externals/programs.h"
#include "foundation/base64.h"
#include "platform/aebus.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/textutils.h"

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sstream>
#include <strings.h>

namespace velprocess {

namespace {
// When the conversion fails, the UTF-8 text is returned as it is, so the result is not certain to
// be Mac Roman.
std::string macroman(const std::string& utf8) {
    std::string out;
    if (!Utf8ToMacRoman(utf8, out, '?')) return utf8;
    return out;
}
} // namespace

std::vector<program> localprograms() {
    std::vector<program> out;
    // The player's own entry does not depend on the bus, so the list has at least this one. It
    // also comes first, which decides between equal names in stringtopsnX.
    out.push_back(program{macroman(name()), ProcessSerialNumber{0, kCurrentProcess}, std::string()});
    velaebus::connection* bus = velaebus::player();
    if (!bus) return out;
    const std::string own = bus->name();
    for (const std::string& b : bus->players()) {
        // The bus lists this player as well; without the test it would appear twice.
        if (b == own) continue;
        const long pid = velaebus::pidofname(b);
        // The process number becomes the low half of the serial number, so a player without one
        // cannot be addressed and is left out.
        if (pid <= 0) continue;
        const std::string n = bus->programname(b);
        if (n.empty()) continue;
        out.push_back(program{macroman(n), ProcessSerialNumber{0, UInt32(pid)}, b});
    }
    return out;
}

std::string busnameof(const ProcessSerialNumber& psn) {
    if (psn.highLongOfPSN != 0 || psn.lowLongOfPSN == kCurrentProcess || psn.lowLongOfPSN <= kSystemProcess) return {};
    velaebus::connection* bus = velaebus::player();
    if (!bus) return {};
    // The name is composed from the number without asking the bus: {0, 4321} gives the prefix
    // followed by "4321". The player's own number gives an empty text, the same as kCurrentProcess
    // does.
    const std::string b = velaebus::nameprefix + std::to_string(psn.lowLongOfPSN);
    return b == bus->name() ? std::string() : b;
}

std::string defaultinterfaceaddress(const char* routes) {
    std::ifstream table(routes);
    std::string line, interface;
    std::getline(table, line); // the column titles
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refcnt, use, metric, mask;
        // A line needs at least these eight columns; a shorter one is passed over.
        if (!(fields >> name >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        // The default route: destination and mask 0, and up (flag 1).
        if (destination == "00000000" && mask == "00000000" && (std::strtoul(flags.c_str(), nullptr, 16) & 1)) {
            // The first matching line wins; the metrics of several default routes are not
            // compared.
            interface = name;
            break;
        }
    }
    if (interface.empty()) return {};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string address;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // getifaddrs lists an interface once for each of its addresses, and an entry may have no
        // address at all, so null is tested before the family is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || interface != a->ifa_name) continue;
        char text[INET_ADDRSTRLEN] = {};
        sockaddr_in in{};
        std::memcpy(&in, a->ifa_addr, sizeof in);
        if (inet_ntop(AF_INET, &in.sin_addr, text, sizeof text)) address = text;
        break;
    }
    freeifaddrs(list);
    return address;
}

} // namespace velprocess

void getaddress(StringPtr out) {
    std::string ip = velprocess::defaultinterfaceaddress();
    // Without a default route the loopback address stands in, so the text still has a host part.
    if (ip.empty()) ip = "127.0.0.1";
    const std::string s = "eppc://" + ip + "/" + velprocess::name();
    // A Str255 holds 255 bytes; a longer address loses its end, which is the end of the player's
    // name.
    const std::size_t n = std::min<std::size_t>(s.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, s.data(), n);
}

namespace {

std::string pascal(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The path of a URL after its host, its leading slashes removed.
std::string_view rawpath(std::string_view url) {
    // Returns a view into the caller's text, so that text must outlive the result. A path of
    // "//Edit%20It" gives "Edit%20It"; a URL with no slash after its host gives an empty view.
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    const std::size_t slash = url.find('/', scheme + 3);
    if (slash == std::string::npos) return {};
    std::size_t at = slash;
    while (at < url.size() && url[at] == '/') ++at;
    return url.substr(at);
}

// The program an address asks for: its path decoded with every "+" a blank
// and every escape replaced (a stray "%" dropped).
std::string wantedpath(const std::string& url) {
    std::string decoded(rawpath(url));
    // urldecode works in place and returns the new length; resize cuts off what is left of the
    // longer, undecoded text. "My+App%21" becomes "My App!".
    decoded.resize(urldecode(decoded));
    return decoded;
}

} // namespace

std::string velprocess::programpath(const std::string& url) {
    std::string decoded;
    (void)percentdecode(rawpath(url), &decoded);  // a stray "%" stands for itself
    return decoded;
}

bool stringIsValidApplicationURL(ConstStr255Param text) {
    const std::string url = pascal(text);
    if (url.size() < 7 || strncasecmp(url.c_str(), "eppc://", 7) != 0) return false;
    // The wanted name, in UTF-8 as the listed URLs carry it.
    const std::string wanted = MacRomanToUtf8(wantedpath(url));
    if (wanted.empty()) return false;
    std::string error;
    // Unless the URL names this machine, this goes over the network and can hold the caller up
    // until the connection's time-outs expire. A host that does not answer makes the text invalid,
    // just as an unlisted program does.
    const auto listed = velremote::listremote(url, &error);
    if (!listed) return false;
    for (const std::string& u : *listed)
        if (strcasecmp(velprocess::programpath(u).c_str(), wanted.c_str()) == 0) return true;
    return false;
}

SInt16 urltopsn(ConstStr255Param text, ProcessSerialNumber* psn) {
    const std::string url = pascal(text);
    if (url.size() < 7 || strncasecmp(url.c_str(), "eppc://", 7) != 0 || !velremote::onthismachine(url)) return 1;
    const std::string name = wantedpath(url);
    // The name goes on as a Str255, so one over 255 bytes is refused, not cut: a shortened name
    // could match a different program.
    if (name.empty() || name.size() > 255) return 1;
    Str255 p;
    p[0] = UInt8(name.size());
    std::memcpy(p + 1, name.data(), name.size());
    return stringtopsnX(p, psn);
}

bool stringIsValidLocalProcess(ConstStr255Param text) {
    const std::string t = pascal(text);
    Str255 own;
    getaddress(own);
    if (t == pascal(own)) return true;
    Handle names = buildprograms();
    if (!names) return false;
    const std::string all(reinterpret_cast<const char*>(derefread(names)), std::size_t(GetHandleSize(names)));
    DisposeHandle(names);
    for (std::size_t at = 0; at < all.size();) {
        // The last name has no return after it: find then gives npos, and min turns that into the
        // end of the text. With "A\rBc" the pieces are 0 to 1 and 2 to 4.
        const std::size_t end = std::min(all.find('\r', at), all.size());
        if (end > at && strcasecmp(all.substr(at, end - at).c_str(), t.c_str()) == 0) return true;
        at = end + 1;
    }
    return false;
}

SInt16 stringtopsnX(ConstStr255Param text, ProcessSerialNumber* psn) {
    const std::string t = pascal(text);
    Str255 own;
    getaddress(own);
    if (t == pascal(own)) {
        *psn = ProcessSerialNumber{0, kCurrentProcess};
        return 0;
    }
    // Runs only when the text is not the player's own address. When nothing matches, *psn is left
    // as it was.
    for (const velprocess::program& p : velprocess::localprograms())
        if (strcasecmp(p.name.c_str(), t.c_str()) == 0) {
            *psn = p.psn;
            return 0;
        }
    return 1;
}
