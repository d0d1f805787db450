#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

enum class Base64Lines {
    None,           // one unbroken line
    Every64WithCRLF // CR LF after every 64 characters, none after the last line
};

// Standard alphabet (RFC 4648) with "=" padding.
std::string base64Encode(std::string_view bytes, Base64Lines lines = Base64Lines::None);

// Strict decoding: only the standard alphabet, length a multiple of 4,
// padding only at the end, no line breaks or spaces. nullopt otherwise.
std::optional<std::string> base64DecodeStrict(std::string_view text);

} // namespace kit
