#pragma once
// Who a client is, as the connection caps and the add limits count it: an address turned into
// the key of the subscriber behind it. Pure functions, any thread.

#include <string>

namespace volandra::server {

/// The key under which a client's connections and adds are counted: an IPv4 address as it is
/// (an IPv4-mapped IPv6 address as the IPv4 one), an IPv6 address by its /64 network, which is
/// what one subscriber gets and can change its low bits within at will. Text that is not an
/// address is its own key.
std::string clientAddressKey(const std::string& address);

/// The key of the network around a client's address, under which its adds are counted together:
/// an IPv4 address (or IPv4-mapped IPv6 one) by its /24, an IPv6 address by its /48, the least
/// that one site is given. Text that is not an address is its own key.
std::string clientNetworkKey(const std::string& address);

}  // namespace volandra::server
