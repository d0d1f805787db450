/*
 * Converts bytes to standard Base64 text, optionally broken into CRLF-ended 64-character lines,
 * and reads back only canonical Base64. The encoder turns each 3-byte group into four 6-bit
 * indexes into one alphabet. The decoder looks each character up in a table built from that same
 * alphabet at compile time, so the two directions always agree.
 */
#include "kit/Base64.h"

#include <array>
#include <cstdint>

namespace kit {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet, "=" included, maps to -1, which the decoder treats as a
// refusal.
constexpr std::array<std::int8_t, 256> decodeTable()
{
    std::array<std::int8_t, 256> table {};
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto reverse = decodeTable();

} // namespace

std::string base64Encode(std::string_view bytes, Base64Lines lines)
{
    const size_t plain = (bytes.size() + 2) / 3 * 4;
    // Breaks fall between lines only, never after the last one. For example, 100 bytes give 136
    // characters and (136 - 1) / 64 = 2 breaks: lines of 64, 64 and 8 characters, 140 bytes in
    // all. Exactly 128 characters give one break.
    const size_t breaks = (lines == Base64Lines::None || plain == 0) ? 0 : (plain - 1) / 64;
    std::string out(plain + breaks * 2, '\0');
    char* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t column = 0;
    // The break is written just before the 65th character of a line, not after the 64th, which is
    // why the output never ends in CR LF.
    auto put = [&](char c) {
        if (breaks && column == 64) {
            *o++ = '\r';
            *o++ = '\n';
            column = 0;
        }
        *o++ = c;
        ++column;
    };
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        put(alphabet[v >> 18]);
        put(alphabet[(v >> 12) & 63]);
        put(alphabet[(v >> 6) & 63]);
        put(alphabet[v & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest) {
        std::uint32_t v = in[i] << 16;
        if (rest == 2)
            v |= in[i + 1] << 8;
        put(alphabet[v >> 18]);
        put(alphabet[(v >> 12) & 63]);
        put(rest == 2 ? alphabet[(v >> 6) & 63] : '=');
        put('=');
    }
    return out;
}

std::optional<std::string> base64DecodeStrict(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            unsigned char c = static_cast<unsigned char>(text[i + k]);
            // Each padded position of the last group adds six zero bits, so the group still fills
            // 24 bits. An "=" anywhere else looks up -1 and is refused.
            if (last && k >= 4 - padding) {
                v <<= 6;
                continue;
            }
            std::int8_t d = reverse[c];
            if (d < 0)
                return std::nullopt;
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        // The top byte always comes out, and each "=" drops one byte from the last group. "QQ=="
        // yields only "A". "QR==" leaves 4096 in the low bits and is refused below.
        out += static_cast<char>(v >> 16);
        if (!(last && padding == 2))
            out += static_cast<char>((v >> 8) & 0xff);
        if (!(last && padding >= 1))
            out += static_cast<char>(v & 0xff);
        // Canonical form: the bits that padding leaves over must be zero.
        if (last && padding == 2 && (v & 0xffff) != 0)
            return std::nullopt;
        if (last && padding == 1 && (v & 0xff) != 0)
            return std::nullopt;
    }
    return out;
}

} // namespace kit
