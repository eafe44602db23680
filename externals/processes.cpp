// Program addresses: the player's own remote address.
#include "externals/processes.h"

#include "platform/process.h"

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sstream>

namespace velprocess {

std::string defaultinterfaceaddress(const char* routes) {
    std::ifstream table(routes);
    std::string line, interface;
    std::getline(table, line); // the column titles
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refcnt, use, metric, mask;
        if (!(fields >> name >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        // The default route: destination and mask 0, and up (flag 1).
        if (destination == "00000000" && mask == "00000000" && (std::strtoul(flags.c_str(), nullptr, 16) & 1)) {
            interface = name;
            break;
        }
    }
    if (interface.empty()) return {};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string address;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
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
    if (ip.empty()) ip = "127.0.0.1";
    const std::string s = "eppc://" + ip + "/" + velprocess::name();
    const std::size_t n = std::min<std::size_t>(s.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, s.data(), n);
}
