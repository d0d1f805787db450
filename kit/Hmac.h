#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

using Sha256Digest = std::array<std::uint8_t, 32>;

// HMAC-SHA256 of the data bytes keyed with the key bytes.
Sha256Digest hmacSha256(std::string_view key, std::string_view data);

// Lowercase hexadecimal text of bytes, two digits per byte.
std::string lowercaseHex(const Sha256Digest& bytes);

// Compares two texts in time that depends only on their lengths.
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace kit
