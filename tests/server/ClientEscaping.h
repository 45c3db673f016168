#pragma once

#include <string>
#include <string_view>

namespace volandra::server::testing {

/// A name escaped the way the game's client writes it into the add request: a space is "+",
/// bytes outside 0x20..0x7E and the reserved characters are "%xx" in lowercase hex.
inline std::string escapeLikeClient(std::string_view name) {
    static constexpr std::string_view kReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            out.push_back('+');
        } else if (byte < 0x20 || byte > 0x7E || kReserved.find(c) != std::string_view::npos) {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace volandra::server::testing
