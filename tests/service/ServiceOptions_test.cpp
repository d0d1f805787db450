/*
 * Checks ocrd::ServiceOptions::parseListenAddress against a table of listen strings, each row
 * giving the expected host and port, or nullopt when the text must be refused. Every row becomes
 * one parameterized test named after the row.
 */
#include "service/ServiceOptions.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ListenCase {
    const char* name;
    std::string text;
    std::optional<std::pair<std::string, int>> parsed;
};

// gtest calls PrintTo to show a parameter in failure messages; printing only the row's name keeps
// that output short.
void PrintTo(const ListenCase& c, std::ostream* os)
{
    *os << c.name;
}

// The rows pin the accepted port range to 0 through 65535. They also require brackets around an
// IPv6 host and strip them from the result, so "[::1]:8080" gives "::1" and 8080.
const ListenCase listenCases[] = {
    {"loopback", "127.0.0.1:8290", std::pair<std::string, int> {"127.0.0.1", 8290}},
    {"any_port", "127.0.0.1:0", std::pair<std::string, int> {"127.0.0.1", 0}},
    {"host_name", "localhost:65535", std::pair<std::string, int> {"localhost", 65535}},
    {"ipv6_in_brackets", "[::1]:8080", std::pair<std::string, int> {"::1", 8080}},
    {"no_port", "127.0.0.1", std::nullopt},
    {"empty_port", "127.0.0.1:", std::nullopt},
    {"no_host", ":8080", std::nullopt},
    {"port_too_large", "127.0.0.1:65536", std::nullopt},
    {"negative_port", "127.0.0.1:-1", std::nullopt},
    {"port_not_a_number", "127.0.0.1:http", std::nullopt},
    {"ipv6_without_brackets", "::1:8080", std::nullopt},
    {"ipv6_without_port", "[::1]", std::nullopt},
    {"empty", "", std::nullopt},
};

class ListenAddress : public testing::TestWithParam<ListenCase> {};

TEST_P(ListenAddress, Parses)
{
    EXPECT_EQ(ocrd::ServiceOptions::parseListenAddress(GetParam().text), GetParam().parsed);
}

// The lambda names each instance after its row, so row names must stay unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ListenAddress, testing::ValuesIn(listenCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
