/*
 * Percent-encodes text in two passes. A 256-entry table of kept bytes first gives the exact output
 * length, then each byte is written in place, so even a large input needs only one allocation.
 */
#include "recognition/StringExtended.h"

#include <array>

namespace Extended {
namespace {

// 1 for the bytes kept as they are: A-Z, a-z, 0-9.
constexpr std::array<unsigned char, 256> keptBytes = [] {
    std::array<unsigned char, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return table;
}();

size_t URLEncodedLength(std::string_view text)
{
    size_t kept = 0;
    for (unsigned char c : text)
        kept += keptBytes[c];
    // A kept byte takes one character and any other byte takes three. For example, "a+b" gives 1 +
    // 3 + 1 = 5.
    return kept + 3 * (text.size() - kept);
}

} // namespace

void appendURLEncoded(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const size_t at = out.size();
    // Resizing once to the exact length lets the loop write through a raw pointer with no further
    // growth.
    out.resize(at + URLEncodedLength(text));
    char* p = out.data() + at;
    for (unsigned char c : text) {
        if (keptBytes[c]) {
            *p++ = static_cast<char>(c);
        } else {
            p[0] = '%';
            p[1] = hex[c >> 4];
            p[2] = hex[c & 0x0f];
            p += 3;
        }
    }
}

std::string URLEncodedString(std::string_view text)
{
    std::string out;
    appendURLEncoded(out, text);
    return out;
}

} // namespace Extended
