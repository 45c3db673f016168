#pragma once
// Whether the machine could reach the internet, from its own network state alone (nothing is
// sent): some interface is up, its link is not down, and it carries a default route, IPv4 or
// IPv6.

#include <string>

namespace engine {

struct NetworkPaths {
    /// Holds "route" and "ipv6_route" in the kernel's formats.
    std::string procNet = "/proc/net";
    /// Holds a folder per interface with its "flags" (hexadecimal IFF_ bits) and "operstate".
    std::string sysClassNet = "/sys/class/net";
};

/// True when a default route (destination 0, prefix 0) is marked up and its interface is up
/// with its link "up" (or "unknown", as tunnels say). Unreadable files count as no route.
bool hasDefaultRoute(const NetworkPaths& paths = {});

}  // namespace engine
