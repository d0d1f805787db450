/*
 * Computes HMAC-SHA256 with OpenSSL's one-shot HMAC call, renders a digest as lowercase hex, and
 * compares two texts with OpenSSL's constant-time memory comparison.
 */
#include "kit/Hmac.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace kit {

Sha256Digest hmacSha256(std::string_view key, std::string_view data)
{
    Sha256Digest digest {};
    unsigned int length = 0;
    // A null data pointer is not accepted for empty input, so point at a real byte.
    static const unsigned char empty = 0;
    const auto* dataBytes = data.empty() ? &empty : reinterpret_cast<const unsigned char*>(data.data());
    // The 32-byte digest array holds the whole SHA-256 output, so the length HMAC writes back is
    // not read.
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), dataBytes, data.size(), digest.data(), &length);
    return digest;
}

std::string lowercaseHex(const Sha256Digest& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // The high nibble comes first: byte 0xAB gives "ab".
        out += digits[b >> 4];
        out += digits[b & 0x0f];
    }
    return out;
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Two empty texts are equal without calling CRYPTO_memcmp.
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace kit
