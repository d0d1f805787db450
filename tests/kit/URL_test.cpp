/*
 * Checks that kit::URL::fromString splits a few absolute http and https URLs into host, optional
 * port, path and query, and that absoluteString gives back the original text. It also checks that
 * inputs which are empty, have no scheme, are not http or https, or have no host give no URL. So
 * do a zero, out-of-range or non-numeric port, user info, and an IPv6 host with no closing
 * bracket.
 */
#include "kit/URL.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
    const char* text;
    const char* host;
    int port; // 0: none
    const char* path;
    const char* query;
};

const UrlCase validCases[] = {
    {"http://aip.baidubce.com/api/v1/ocr/general", "aip.baidubce.com", 0, "/api/v1/ocr/general", ""},
    {"http://127.0.0.1:8080/api/v1/ocr/general", "127.0.0.1", 8080, "/api/v1/ocr/general", ""},
    {"http://[::1]:9000/a?b=c#frag", "::1", 9000, "/a", "b=c"},
    {"https://example.com", "example.com", 0, "/", ""},
};

class UrlParts : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlParts, SplitsHostPortPathAndQuery)
{
    const UrlCase& c = GetParam();
    auto url = kit::URL::fromString(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->host(), c.host);
    // A 0 in the table stands for no port, so port() must give nullopt there.
    EXPECT_EQ(url->port(), c.port ? std::optional<int>(c.port) : std::nullopt);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->absoluteString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Valid, UrlParts, testing::ValuesIn(validCases));

TEST(UrlParts, RefusesWhatIsNotAnAbsoluteHttpUrl)
{
    for (const char* text : {"", "aip.baidubce.com/x", "ftp://host/x", "http:///path", "http://host:0/",
                             "http://host:70000/", "http://host:12a/", "http://user@host/", "http://[::1/"})
        EXPECT_EQ(kit::URL::fromString(text), std::nullopt) << text;
}

} // namespace
