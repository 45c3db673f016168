// MD5 (RFC 1321) in plain C++ for the browser's build, which has no OpenSSL: the same digest
// as common/Md5.cpp writes, so that the score server checks the game's values alike.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Md5.h"

namespace volandra {

namespace {

// One constant for each of the 64 steps, picked by step number in digestBlock; a change to any
// entry or to the order changes the digests.
constexpr std::array<std::uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// Rotation by step, one row for each round of 16. The amounts run from 4 to 23, within what
// rotateLeft can take.
constexpr std::array<int, 64> kShift = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

std::uint32_t rotateLeft(std::uint32_t value, int bits) {
    // `bits` must be from 1 to 31: at 0 the right shift would be by 32, which is undefined for a
    // 32-bit value.
    return (value << bits) | (value >> (32 - bits));
}

// Folds one block of 64 bytes into `state`. Each block starts from what the one before left, so
// blocks must come in message order.
void digestBlock(const unsigned char* block, std::array<std::uint32_t, 4>& state) {
    std::uint32_t words[16];
    for (int i = 0; i < 16; ++i) {
        // Put together byte by byte, low byte first, so that neither the machine's byte order nor
        // the block's alignment matters. The cast comes before the shift because a byte of 0x80 or
        // more, promoted to int, would not fit when shifted by 24.
        words[i] = static_cast<std::uint32_t>(block[i * 4]) |
                   static_cast<std::uint32_t>(block[i * 4 + 1]) << 8 |
                   static_cast<std::uint32_t>(block[i * 4 + 2]) << 16 |
                   static_cast<std::uint32_t>(block[i * 4 + 3]) << 24;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f = 0;
        int g = 0;
        // Each round has its own mixing function and its own order of the words: step 17 takes
        // word (5 * 17 + 1) % 16 = 6, step 50 takes word 350 % 16 = 14.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The order matters: d, c and b are each passed on before they are overwritten, and the
        // new b still needs the old a.
        const std::uint32_t next = d;
        d = c;
        c = b;
        b = b + rotateLeft(a + f + kSine[i] + words[g], kShift[i]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

std::string md5Hex(std::string_view text) {
    std::array<std::uint32_t, 4> state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::string message(text);
    // Taken from `text`, since the padding below must not count towards the length.
    const std::uint64_t bits = static_cast<std::uint64_t>(text.size()) * 8;
    message.push_back(static_cast<char>(0x80));
    // Leaves 8 bytes of the last block for the length. A text of 3 bytes is padded to 56 and fills
    // one block; one of 56 bytes has no room left after the mark, is padded to 120 and takes two.
    while (message.size() % 64 != 56)
        message.push_back('\0');
    for (int i = 0; i < 8; ++i)
        message.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
    for (std::size_t at = 0; at < message.size(); at += 64)
        digestBlock(reinterpret_cast<const unsigned char*>(message.data() + at), state);

    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (std::uint32_t word : state) {
        // Low byte first, as the words were read: 0x67452301 would be written "01234567".
        for (int i = 0; i < 4; ++i) {
            const unsigned byte = (word >> (8 * i)) & 0xff;
            hex.push_back(kHex[byte >> 4]);
            hex.push_back(kHex[byte & 0x0f]);
        }
    }
    return hex;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Collects the differing bits of all positions without leaving early, since a return at the
    // first difference would show in the time taken.
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace volandra
