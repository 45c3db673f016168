#include "engine/services/NetworkState.h"

#include <fstream>
#include <sstream>

namespace engine {

namespace {

constexpr unsigned long kRouteUp = 0x1;      // RTF_UP
constexpr unsigned long kInterfaceUp = 0x1;  // IFF_UP

bool interfaceRunning(const NetworkPaths& paths, const std::string& name) {
    // The name comes from a kernel table, but it still names a folder: keep it to one.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    const std::string folder = paths.sysClassNet + "/" + name;
    std::ifstream flagsFile(folder + "/flags");
    std::string flags;
    if (!(flagsFile >> flags))
        return false;
    try {
        if (!(std::stoul(flags, nullptr, 16) & kInterfaceUp))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // Administratively up is not enough: a cable out or a radio off reads "down" or
    // "lowerlayerdown". Tunnels and some drivers never know and say "unknown".
    std::ifstream stateFile(folder + "/operstate");
    std::string state;
    stateFile >> state;
    return state == "up" || state == "unknown";
}

/// /proc/net/route: a header line, then "Iface Destination Gateway Flags …" in hexadecimal.
bool ipv4DefaultRoute(const NetworkPaths& paths) {
    std::ifstream in(paths.procNet + "/route");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags;
        if (!(fields >> name >> destination >> gateway >> flags))
            continue;
        try {
            if (std::stoul(destination, nullptr, 16) == 0 &&
                (std::stoul(flags, nullptr, 16) & kRouteUp) && interfaceRunning(paths, name))
                return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

/// /proc/net/ipv6_route: "destination prefix source prefix next-hop metric refs use flags
/// iface", no header. The loopback's unreachable default routes are not up.
bool ipv6DefaultRoute(const NetworkPaths& paths) {
    std::ifstream in(paths.procNet + "/ipv6_route");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refs, use, flags,
            name;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >>
              refs >> use >> flags >> name))
            continue;
        if (destination != std::string(32, '0') || prefix != "00" || name == "lo")
            continue;
        try {
            if ((std::stoul(flags, nullptr, 16) & kRouteUp) && interfaceRunning(paths, name))
                return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

}  // namespace

bool hasDefaultRoute(const NetworkPaths& paths) {
    return ipv4DefaultRoute(paths) || ipv6DefaultRoute(paths);
}

}  // namespace engine
