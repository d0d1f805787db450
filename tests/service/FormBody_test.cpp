#include "service/FormBody.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using ocrd::FormBody;

// A decoded value of nullopt means the input must be refused.
struct DecodeCase {
    const char* name;
    std::string encoded;
    std::optional<std::string> decoded;
};

// Makes gtest print the case name instead of the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}


// The call below passes true, so plus_is_space expects '+' to become a space. Hex digits may be
// lower case, and a '%' without two hex digits after it makes the result nullopt.
const DecodeCase decodeCases[] = {
    {"plain", "abcXYZ019", "abcXYZ019"},
    {"base64_specials", "ab%2B%2Fcd%3D%3D", "ab+/cd=="},
    {"lower_case_hex", "%2b%2f", "+/"},
    {"utf8_bytes", "%E6%96%87", "\xE6\x96\x87"},
    {"plus_is_space", "a+b", "a b"},
    {"nul_byte", "a%00b", std::string("a\0b", 3)},
    {"empty", "", ""},
    {"percent_at_end", "abc%", std::nullopt},
    {"one_digit_at_end", "abc%4", std::nullopt},
    {"not_hex", "%G1", std::nullopt},
    {"second_not_hex", "%1Z", std::nullopt},
    {"percent_percent", "%%41", std::nullopt},
};

class PercentDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecoding, Decodes)
{
    EXPECT_EQ(FormBody::percentDecode(GetParam().encoded, true), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(Cases, PercentDecoding, testing::ValuesIn(decodeCases),
                         [](const auto& p) { return std::string(p.param.name); });

// When a name repeats, its first field wins. A field without '=' has an empty value, and "=x" is a
// field with an empty name that does not match any lookup here.
TEST(FormBody, FindsTheFirstFieldOfAName)
{
    auto form = FormBody::parse("language=eng&image=ab%2B&image=second&flag&=x");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->value("image"), "ab+");
    EXPECT_EQ(form->value("language"), "eng");
    EXPECT_EQ(form->value("flag"), "");
    EXPECT_EQ(form->value("missing"), std::nullopt);
}

TEST(FormBody, NamesAreDecodedAndCaseSensitive)
{
    // The name is percent-decoded before matching: "%61" becomes 'a', so "im%61ge" is found as
    // image, while "Image" stays a different name.
    auto form = FormBody::parse("im%61ge=1&Image=2");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->value("image"), "1");
    EXPECT_EQ(form->value("Image"), "2");
}

TEST(FormBody, RefusesABrokenEscapeInAnyField)
{
    // A single bad escape, in a later value or inside a name, makes the whole body unparsable;
    // empty fields between '&' signs are allowed.
    EXPECT_FALSE(FormBody::parse("image=abc&other=%zz"));
    EXPECT_FALSE(FormBody::parse("ima%ge=abc"));
    EXPECT_TRUE(FormBody::parse("&&image=abc&&"));
}

} // namespace
