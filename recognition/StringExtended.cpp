#include "recognition/StringExtended.h"

namespace Extended {
namespace {

bool isKept(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

size_t URLEncodedLength(std::string_view text)
{
    size_t length = text.size();
    for (unsigned char c : text)
        if (!isKept(c))
            length += 2;
    return length;
}

} // namespace

void appendURLEncoded(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    size_t at = out.size();
    out.resize(at + URLEncodedLength(text));
    char* p = out.data() + at;
    for (unsigned char c : text) {
        if (isKept(c)) {
            *p++ = static_cast<char>(c);
        } else {
            *p++ = '%';
            *p++ = hex[c >> 4];
            *p++ = hex[c & 0x0f];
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
