#pragma once

#include <string>
#include <string_view>

namespace ocrd {

// Tidies the text of one recognised line.
struct LineText {
    // Trims white space at both ends and drops white space between two CJK
    // characters (ideographs, kana, CJK and full-width punctuation), which
    // engines put between glyphs but the written language has not.
    static std::string normalized(std::string_view utf8);

    static bool isCJK(char32_t codePoint);
};

} // namespace ocrd
