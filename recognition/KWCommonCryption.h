#pragma once

#include <string>
#include <string_view>

// HMAC for request signing.
struct KWCommonCryption {
    // HMAC-SHA256 of the data keyed with the key (both taken byte for byte),
    // as 64 lowercase hexadecimal characters. Data first, key second.
    static std::string hmac(std::string_view data, std::string_view withKey);
};
