#pragma once

#include <string>
#include <string_view>

namespace volandra::server {

/// The MD5 digest of the bytes of `text`, as 32 lowercase hexadecimal digits.
std::string md5Hex(std::string_view text);

/// Compares two strings in time that depends only on their lengths, so that a forged check
/// value cannot be guessed digit by digit from answer times.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace volandra::server
