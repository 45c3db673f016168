/*
 * Turns address text into a bucket key by parsing it, clearing the low bits that a client can vary
 * and printing it again, so that different spellings of one IPv6 address give one key.
 */
#include "server/protocol/ClientAddress.h"

#include <arpa/inet.h>

#include <cstring>

namespace volandra::server {

std::string clientAddressKey(const std::string& address) {
    in6_addr v6{};
    // Plain IPv4 text fails this parse too, and so comes back unchanged.
    if (inet_pton(AF_INET6, address.c_str(), &v6) != 1)
        return address;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        char v4[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, v6.s6_addr + 12, v4, sizeof v4);
        return v4;
    }
    // Bytes 8 to 15 are the low 64 bits, so two addresses that differ only there share a key.
    std::memset(v6.s6_addr + 8, 0, 8);
    char network[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &v6, network, sizeof network);
    return std::string(network) + "/64";
}

std::string clientNetworkKey(const std::string& address) {
    unsigned char v4[4];
    if (inet_pton(AF_INET, address.c_str(), v4) != 1) {
        in6_addr v6{};
        if (inet_pton(AF_INET6, address.c_str(), &v6) != 1)
            return address;
        if (!IN6_IS_ADDR_V4MAPPED(&v6)) {
            std::memset(v6.s6_addr + 6, 0, 10);
            char network[INET6_ADDRSTRLEN];
            inet_ntop(AF_INET6, &v6, network, sizeof network);
            return std::string(network) + "/48";
        }
        // A mapped address holds its IPv4 bytes in the last four, so both forms reach the same /24
        // key.
        std::memcpy(v4, v6.s6_addr + 12, 4);
    }
    return std::to_string(v4[0]) + "." + std::to_string(v4[1]) + "." + std::to_string(v4[2]) +
           ".0/24";
}

}  // namespace volandra::server
