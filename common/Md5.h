#pragma once
// The MD5 digest, shared by the game's score client and the score server: both must write a
// check value the same way. It links OpenSSL only, so the server needs nothing of the engine.

#include <string>
#include <string_view>

namespace volandra {

/// The MD5 digest of the bytes of `text`, as 32 lowercase hexadecimal digits.
std::string md5Hex(std::string_view text);

/// Compares two strings in time that depends only on their lengths, so that a forged check
/// value cannot be guessed digit by digit from answer times.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace volandra
