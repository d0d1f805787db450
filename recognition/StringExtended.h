#pragma once

#include <string>
#include <string_view>

// Operations added to text.
namespace Extended {

// Every byte other than the ASCII letters and digits becomes "%XX" with two
// upper-case hexadecimal digits: "+" → "%2B", "/" → "%2F", "=" → "%3D".
// UTF-8 text is thus encoded byte by byte.
std::string URLEncodedString(std::string_view text);

// Appends URLEncodedString(text) to out, for building a larger text without
// an intermediate copy.
void appendURLEncoded(std::string& out, std::string_view text);

} // namespace Extended
