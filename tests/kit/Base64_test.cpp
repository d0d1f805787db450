#include "kit/Base64.h"

#include <gtest/gtest.h>

namespace {

struct Base64Case {
    const char* name;
    std::string bytes;
    std::string text;
};

// RFC 4648 section 10 vectors, plus bytes that use "+" and "/".
const Base64Case encodeCases[] = {
    {"empty", "", ""},
    {"f", "f", "Zg=="},
    {"fo", "fo", "Zm8="},
    {"foo", "foo", "Zm9v"},
    {"foob", "foob", "Zm9vYg=="},
    {"fooba", "fooba", "Zm9vYmE="},
    {"foobar", "foobar", "Zm9vYmFy"},
    {"plus_and_slash", std::string("\xfb\xff\xbf", 3), "+/+/"},
    {"zero_bytes", std::string("\0\0\0\0", 4), "AAAAAA=="},
};

class Base64RoundTrip : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64RoundTrip, EncodesAndDecodesBack)
{
    const Base64Case& c = GetParam();
    EXPECT_EQ(kit::base64Encode(c.bytes), c.text);
    EXPECT_EQ(kit::base64DecodeStrict(c.text), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64RoundTrip, testing::ValuesIn(encodeCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Base64Lines, BreaksEvery64CharactersWithCrLfAndNotAfterTheLast)
{
    // 48 bytes make exactly one 64-character line; 96 make two.
    std::string oneLine = kit::base64Encode(std::string(48, 'a'), kit::Base64Lines::Every64WithCRLF);
    EXPECT_EQ(oneLine.size(), 64u);
    EXPECT_EQ(oneLine.find('\r'), std::string::npos);

    std::string text = kit::base64Encode(std::string(100, 'a'), kit::Base64Lines::Every64WithCRLF);
    std::string plain = kit::base64Encode(std::string(100, 'a'));
    ASSERT_EQ(plain.size(), 136u);
    EXPECT_EQ(text, plain.substr(0, 64) + "\r\n" + plain.substr(64, 64) + "\r\n" + plain.substr(128));

    std::string exact = kit::base64Encode(std::string(96, 'a'), kit::Base64Lines::Every64WithCRLF);
    EXPECT_EQ(exact.size(), 64u + 2 + 64u);
    EXPECT_NE(exact.substr(exact.size() - 2), "\r\n");
}

TEST(Base64Strict, RefusesEverythingButCanonicalText)
{
    const char* invalid[] = {
        "Zg",        // length not a multiple of 4
        "Zg=",       // short padding
        "Z===",      // too much padding
        "Zm9v\r\nYg==", // line breaks
        "Zm 9",      // space
        "Zm9v-_==",  // URL-safe alphabet
        "Zg==Zg==",  // padding in the middle
        "Zh==",      // non-zero bits under padding
        "Zm9=",      // non-zero bits under padding
        "====",
    };
    for (const char* text : invalid)
        EXPECT_EQ(kit::base64DecodeStrict(text), std::nullopt) << text;
}

} // namespace
