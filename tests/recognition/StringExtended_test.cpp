/*
 * Pins down the form encoder used for the upload body: every byte except ASCII letters and digits
 * becomes %XX in upper-case hex, including - . _ ~, which the signing encoder keeps. Each table
 * case runs through both the returning form and the appending form, and a final test walks all 256
 * byte values in order.
 */
#include "recognition/StringExtended.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct EncodingCase {
    const char* name;
    std::string text;
    std::string encoded;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

const EncodingCase encodingCases[] = {
    {"empty", "", ""},
    {"letters_and_digits_kept", "AZaz09Base64", "AZaz09Base64"},
    {"base64_padding_and_specials", "ab+/cd==", "ab%2B%2Fcd%3D%3D"},
    {"legal_url_characters_all_escaped", "!$&'()*+,-./:;=?@_~%#[]",
     "%21%24%26%27%28%29%2A%2B%2C%2D%2E%2F%3A%3B%3D%3F%40%5F%7E%25%23%5B%5D"},
    {"space_and_line_breaks", " \r\n", "%20%0D%0A"},
    {"utf8_bytes_each_encoded", "文", "%E6%96%87"},
    {"nul_and_high_bytes", std::string("\0\x7f\x80\xff", 4), "%00%7F%80%FF"},
};

class URLEncodedString : public testing::TestWithParam<EncodingCase> {};

TEST_P(URLEncodedString, EscapesEveryByteButAsciiLettersAndDigits)
{
    EXPECT_EQ(Extended::URLEncodedString(GetParam().text), GetParam().encoded);
}

TEST_P(URLEncodedString, AppendsAfterExistingText)
{
    std::string out = "image=";
    Extended::appendURLEncoded(out, GetParam().text);
    EXPECT_EQ(out, "image=" + GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(Table, URLEncodedString, testing::ValuesIn(encodingCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(URLEncodedStringBytes, EveryByteValue)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    const std::string encoded = Extended::URLEncodedString(all);
    size_t at = 0;
    for (int c = 0; c < 256; ++c) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        char expected[4];
        // %%%02X prints a percent sign and two upper-case hex digits, so 47 ('/') gives %2F; four
        // bytes hold the three characters and the terminator.
        std::snprintf(expected, sizeof expected, "%%%02X", c);
        const std::string want = kept ? std::string(1, static_cast<char>(c)) : std::string(expected);
        ASSERT_EQ(encoded.substr(at, want.size()), want) << "byte " << c;
        at += want.size();
    }
    // Every byte is consumed exactly once: 62 kept characters plus 194 three-character escapes
    // make 62 + 582 = 644.
    EXPECT_EQ(at, encoded.size());
}

} // namespace
