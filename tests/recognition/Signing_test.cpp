/*
 * Checks the request-signing pieces in isolation: the HMAC helper against fixed digests, each
 * stage of the signing helpers against vectors loaded from files, and the client's authorization
 * header against separate vectors and against properties such as which inputs change it. The
 * parser and the URI encoder are checked on malformed or special input. The vector tests feed each
 * stage the expected output of the previous one, so a failure points at a single stage.
 */
#include "kit/Settings.h"
#include "recognition/BceSigning.h"
#include "recognition/KWCommonCryption.h"
#include "recognition/KWOCRGeneralRecognition.h"
#include "tests/support/SigningVectors.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SigningVector;

struct HmacCase {
    const char* name;
    std::string data;
    std::string key;
    std::string hex;
};

// Each made with: printf '%s' "<data>" | openssl dgst -sha256 -hmac "<key>"
const HmacCase hmacCases[] = {
    {"rfc4231_case2", "what do ya want for nothing?", "Jefe",
     "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    {"empty_data", "", "key", "5d5d139563c95b5967b9bd9a8c9b233a9dedb45072794cd232dc1b74832607d0"},
    {"quick_brown_fox", "The quick brown fox jumps over the lazy dog", "key",
     "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8"},
};

class HmacKnownAnswer : public testing::TestWithParam<HmacCase> {};

TEST_P(HmacKnownAnswer, DataFirstKeySecond)
{
    const HmacCase& c = GetParam();
    // hmac takes the data first and the key second, and returns lowercase hex text.
    EXPECT_EQ(KWCommonCryption::hmac(c.data, c.key), c.hex);
    // Swapping the arguments is checked only when data and key differ, since equal arguments give
    // the same digest either way.
    if (c.data != c.key) {
        EXPECT_NE(KWCommonCryption::hmac(c.key, c.data), c.hex) << "arguments must not be interchangeable";
    }
}

INSTANTIATE_TEST_SUITE_P(OpenSsl, HmacKnownAnswer, testing::ValuesIn(hmacCases),
                         [](const auto& p) { return std::string(p.param.name); });

class SigningVectors : public testing::TestWithParam<SigningVector> {};

TEST_P(SigningVectors, StagesMatchIndependentComputation)
{
    const SigningVector& v = GetParam();
    // The signature is computed from the vector's own signing key, not the computed one, so a
    // wrong stage fails on its own.
    const std::string prefix = bce::authStringPrefix(v.accessKeyId, v.timestamp, v.expirationSeconds);
    EXPECT_EQ(bce::signingKey(v.secretAccessKey, prefix), v.signingKey);
    EXPECT_EQ(bce::signature(v.signingKey, v.canonicalRequest), v.signature);

    // The canonical request built from the request itself, signed headers only.
    std::vector<std::pair<std::string, std::string>> signedHeaders;
    auto parsed = bce::parseAuthorization(v.authorization);
    ASSERT_TRUE(parsed);
    // Names are lowercased only to look them up in the signed list; the original name and value
    // are passed on to canonicalHeaders.
    for (const auto& [name, value] : v.headers) {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (std::find(parsed->signedHeaders.begin(), parsed->signedHeaders.end(), lower) != parsed->signedHeaders.end())
            signedHeaders.emplace_back(name, value);
    }
    EXPECT_EQ(bce::canonicalRequest(v.method, v.requestPath, bce::canonicalQueryString(v.query),
                                    bce::canonicalHeaders(signedHeaders)),
              v.canonicalRequest);
}

TEST_P(SigningVectors, AuthorizationParsesAndFormatsBack)
{
    const SigningVector& v = GetParam();
    auto parsed = bce::parseAuthorization(v.authorization);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->accessKeyId, v.accessKeyId);
    EXPECT_EQ(parsed->timestamp, v.timestamp);
    EXPECT_EQ(parsed->expirationSeconds, v.expirationSeconds);
    EXPECT_EQ(parsed->signature, v.signature);
    // Formatting the parsed value must rebuild the exact original text, so parsing and formatting
    // round-trip.
    EXPECT_EQ(bce::formatAuthorization(*parsed), v.authorization);
}

INSTANTIATE_TEST_SUITE_P(Files, SigningVectors, testing::ValuesIn(testing_support::loadSigningVectors()),
                         [](const auto& p) { return testing_support::testNameOf(p.param); });

class ApplicationSigningVectors : public testing::TestWithParam<SigningVector> {};

TEST_P(ApplicationSigningVectors, ClientSignsLikeTheIndependentComputation)
{
    const SigningVector& v = GetParam();
    // Settings are global; installing them for each vector makes the shared client sign with that
    // vector's keys.
    kit::Settings::install({v.host, v.accessKeyId, v.secretAccessKey});
    auto url = kit::URL::fromString("http://" + v.host + v.path);
    ASSERT_TRUE(url);
    // The timestamp is passed in, so the result is deterministic.
    EXPECT_EQ(KWOCRGeneralRecognition::shared().generateAuthorization(*url, v.timestamp), v.authorization);
}

INSTANTIATE_TEST_SUITE_P(Files, ApplicationSigningVectors,
                         testing::ValuesIn(testing_support::loadApplicationSigningVectors()),
                         [](const auto& p) { return testing_support::testNameOf(p.param); });

class ClientAuthorization : public testing::Test {
protected:
    void SetUp() override
    {
        // An id and a secret of 32 repeated letters make the values easy to spot in the parsed
        // fields.
        kit::Settings::install({"aip.baidubce.com", std::string(32, 'a'), std::string(32, 'b')});
    }
    std::string sign(const std::string& url, const std::string& timestamp)
    {
        return KWOCRGeneralRecognition::shared().generateAuthorization(*kit::URL::fromString(url), timestamp);
    }
};

TEST_F(ClientAuthorization, HasSixFieldsWithTheTimestampAsPassed)
{
    // A leap-day timestamp at the last second of the day must come back unchanged, not
    // reformatted.
    std::string value = sign("http://aip.baidubce.com/api/v1/ocr/general", "2020-02-29T23:59:59Z");
    auto parsed = bce::parseAuthorization(value);
    ASSERT_TRUE(parsed) << value;
    EXPECT_EQ(parsed->accessKeyId, std::string(32, 'a'));
    EXPECT_EQ(parsed->timestamp, "2020-02-29T23:59:59Z");
    EXPECT_EQ(parsed->expirationSeconds, "1800");
    EXPECT_EQ(parsed->signedHeaders, std::vector<std::string> {"host"});
}

TEST_F(ClientAuthorization, DependsOnTimestampHostAndPathOnly)
{
    const std::string base = sign("http://aip.baidubce.com/api/v1/ocr/general", "2020-01-01T00:00:00Z");
    // The same inputs twice must give the same value, so no clock or random part enters the
    // result.
    EXPECT_EQ(sign("http://aip.baidubce.com/api/v1/ocr/general", "2020-01-01T00:00:00Z"), base);
    EXPECT_NE(sign("http://aip.baidubce.com/api/v1/ocr/general", "2020-01-01T00:00:01Z"), base);
    EXPECT_NE(sign("http://other.example/api/v1/ocr/general", "2020-01-01T00:00:00Z"), base);
    EXPECT_NE(sign("http://aip.baidubce.com/api/v1/ocr/other", "2020-01-01T00:00:00Z"), base);
    // The port is not part of the signed host.
    EXPECT_EQ(sign("http://aip.baidubce.com:8080/api/v1/ocr/general", "2020-01-01T00:00:00Z"), base);
}

TEST_F(ClientAuthorization, SecondHmacIsKeyedWithLowercaseHexText)
{
    const std::string ts = "2020-01-01T00:00:00Z";
    const std::string prefix = "bce-auth-v1/" + std::string(32, 'a') + "/" + ts + "/1800";
    // The first stage: the signing key, as hex text, from the prefix keyed with the secret.
    const std::string keyHex = KWCommonCryption::hmac(prefix, std::string(32, 'b'));
    const std::string canonical = "POST\n/api/v1/ocr/general\n\nhost:aip.baidubce.com";
    std::string upperKey = keyHex;
    for (char& c : upperKey)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string value = sign("http://aip.baidubce.com/api/v1/ocr/general", ts);
    // The last 64 characters of the header are the signature, and its key must be the lowercase
    // hex text; keying with the upper-case variant must give a different result.
    EXPECT_EQ(value.substr(value.size() - 64), KWCommonCryption::hmac(canonical, keyHex));
    EXPECT_NE(value.substr(value.size() - 64), KWCommonCryption::hmac(canonical, upperKey));
}

TEST(AuthorizationParsing, RefusesMalformedValues)
{
    const std::string sig(64, 'a');
    const std::string id(32, 'a');
    // Each value breaks one rule: empty, wrong version, five or seven fields, empty id, negative
    // expiry, empty or malformed header list, upper-case signature, 63-character signature.
    const std::string invalid[] = {
        "",
        "bce-auth-v2/" + id + "/2020-01-01T00:00:00Z/1800/host/" + sig,
        "bce-auth-v1/" + id + "/2020-01-01T00:00:00Z/1800/host",
        "bce-auth-v1/" + id + "/2020-01-01T00:00:00Z/1800/host/" + sig + "/extra",
        "bce-auth-v1//2020-01-01T00:00:00Z/1800/host/" + sig,
        "bce-auth-v1/" + id + "/2020-01-01T00:00:00Z/-5/host/" + sig,
        "bce-auth-v1/" + id + "/2020-01-01T00:00:00Z/1800//" + sig,
        "bce-auth-v1/" + id + "/2020-01-01T00:00:00Z/1800/host;;x/" + sig,
        "bce-auth-v1/" + id + "/2020-01-01T00:00:00Z/1800/host/" + std::string(64, 'A'),
        "bce-auth-v1/" + id + "/2020-01-01T00:00:00Z/1800/host/" + std::string(63, 'a'),
    };
    for (const std::string& value : invalid)
        EXPECT_EQ(bce::parseAuthorization(value), std::nullopt) << value;
}

TEST(UriEncode, KeepsOnlyUnreservedCharacters)
{
    // Letters, digits and -._~ pass unchanged; the second argument keeps '/' as it is, while
    // everything else shown is escaped.
    EXPECT_EQ(bce::uriEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(bce::uriEncode("a b/c:+="), "a%20b%2Fc%3A%2B%3D");
    EXPECT_EQ(bce::uriEncode("a b/c", true), "a%20b/c");
    // Non-ASCII text is encoded one UTF-8 byte at a time, in upper-case hex.
    EXPECT_EQ(bce::uriEncode("文"), "%E6%96%87");
}

} // namespace
