/*
 * Hashes text through OpenSSL's EVP interface and writes the digest as hexadecimal, and compares
 * two strings without stopping at the first difference.
 */
#include "common/Md5.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace volandra {

std::string md5Hex(std::string_view text) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    // The tests run in order and stop at the first failure, so a null context never reaches
    // OpenSSL.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &digestLength) != 1) {
        throw std::runtime_error("MD5 digest failed");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digestLength * 2);
    for (unsigned int i = 0; i < digestLength; ++i) {
        // High half first: the byte 0xaf becomes "af".
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0f]);
    }
    return hex;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // The lengths are public (a check value is always 32 digits); only the contents are secret.
    if (a.size() != b.size()) {
        return false;
    }
    // Empty views may hold null pointers, so they count as equal without a call to CRYPTO_memcmp.
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace volandra
