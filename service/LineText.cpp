#include "service/LineText.h"

#include <vector>

namespace ocrd {
namespace {

struct Piece {
    char32_t codePoint;
    std::string_view bytes;
};

// Splits UTF-8 text into code points; a byte that does not start a valid
// sequence stands for itself (code point U+FFFD), so nothing is lost.
std::vector<Piece> decode(std::string_view text)
{
    std::vector<Piece> pieces;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            length = 1;
            cp = 0xFFFD;
        }
        pieces.push_back({cp, text.substr(i, length)});
        i += length;
    }
    return pieces;
}

bool isSpace(char32_t cp)
{
    return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\f' || cp == '\v' || cp == 0x3000
        || cp == 0x00A0;
}

} // namespace

bool LineText::isCJK(char32_t cp)
{
    return (cp >= 0x2E80 && cp <= 0x2FDF)     // radicals
        || (cp >= 0x3001 && cp <= 0x303F)     // CJK symbols and punctuation (not the ideographic space)
        || (cp >= 0x3040 && cp <= 0x30FF)     // hiragana, katakana
        || (cp >= 0x3100 && cp <= 0x312F)     // bopomofo
        || (cp >= 0x31F0 && cp <= 0x31FF)     // katakana extensions
        || (cp >= 0x3400 && cp <= 0x4DBF)     // ideographs, extension A
        || (cp >= 0x4E00 && cp <= 0x9FFF)     // unified ideographs
        || (cp >= 0xF900 && cp <= 0xFAFF)     // compatibility ideographs
        || (cp >= 0xFE30 && cp <= 0xFE4F)     // compatibility forms
        || (cp >= 0xFF00 && cp <= 0xFFEF)     // full-width and half-width forms
        || (cp >= 0x20000 && cp <= 0x3134F);  // ideographs, extensions B to G
}

std::string LineText::normalized(std::string_view utf8)
{
    const std::vector<Piece> pieces = decode(utf8);
    size_t first = 0;
    size_t last = pieces.size();
    while (first < last && isSpace(pieces[first].codePoint))
        ++first;
    while (last > first && isSpace(pieces[last - 1].codePoint))
        --last;

    std::string out;
    out.reserve(utf8.size());
    for (size_t i = first; i < last;) {
        if (!isSpace(pieces[i].codePoint)) {
            out.append(pieces[i].bytes);
            ++i;
            continue;
        }
        size_t runEnd = i;
        while (runEnd < last && isSpace(pieces[runEnd].codePoint))
            ++runEnd;
        // Trimmed, so a run of spaces always has a neighbour on each side.
        const bool betweenCJK = isCJK(pieces[i - 1].codePoint) && isCJK(pieces[runEnd].codePoint);
        if (!betweenCJK)
            for (size_t k = i; k < runEnd; ++k)
                out.append(pieces[k].bytes);
        i = runEnd;
    }
    return out;
}

} // namespace ocrd
