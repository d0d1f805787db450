#include "service/ListenScope.h"

#include <gtest/gtest.h>

namespace {

using ocrd::ListenScope;

struct ScopeCase {
    const char* name;
    std::string host;
    ListenScope scope;
};

void PrintTo(const ScopeCase& c, std::ostream* os)
{
    *os << c.name;
}

const ScopeCase scopeCases[] = {
    {"ipv4_loopback", "127.0.0.1", ListenScope::LoopbackOnly},
    {"ipv4_loopback_network", "127.8.9.10", ListenScope::LoopbackOnly},
    {"localhost", "localhost", ListenScope::LoopbackOnly},
    {"ipv6_loopback", "::1", ListenScope::LoopbackOnly},
    {"ipv4_mapped_loopback", "::ffff:127.0.0.1", ListenScope::LoopbackOnly},
    {"ipv4_wildcard", "0.0.0.0", ListenScope::AllInterfaces},
    {"ipv6_wildcard", "::", ListenScope::AllInterfaces},
    {"private_address", "192.168.1.20", ListenScope::OneInterface},
    {"address_starting_with_127_in_another_octet", "10.127.0.1", ListenScope::OneInterface},
    {"ipv6_address", "fe80::1", ListenScope::OneInterface},
    {"ipv4_mapped_other", "::ffff:10.0.0.1", ListenScope::OneInterface},
    {"other_host_name", "scanner.example", ListenScope::OneInterface},
    {"name_that_only_starts_like_localhost", "localhost.example", ListenScope::OneInterface},
};

class ListenScopeOf : public testing::TestWithParam<ScopeCase> {};

TEST_P(ListenScopeOf, Host)
{
    EXPECT_EQ(ocrd::listenScopeOf(GetParam().host), GetParam().scope);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListenScopeOf, testing::ValuesIn(scopeCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct HostHeaderCase {
    std::string value;
    bool loopback;
};

TEST(ListenScope, HostHeadersThatNameLoopback)
{
    // namesLoopback ignores case and surrounding spaces, accepts a port and a bracketed IPv6
    // address, and rejects an empty header and the wildcard 0.0.0.0.
    const HostHeaderCase cases[] = {
        {"127.0.0.1:8290", true},  {"127.0.0.1", true},         {"LOCALHOST:8290", true},
        {" localhost ", true},     {"[::1]:8290", true},        {"127.1.2.3:80", true},
        {"", false},               {"ocr.example.com", false},  {"ocr.example.com:8290", false},
        {"192.168.1.20:8290", false}, {"[fe80::1]:8290", false}, {"localhost.example:8290", false},
        {"0.0.0.0:8290", false},
    };
    for (const HostHeaderCase& c : cases)
        EXPECT_EQ(ocrd::namesLoopback(c.value), c.loopback) << "\"" << c.value << "\"";
}

// "not reachable from other machines" also contains "reachable from other machines", so the open
// scopes are checked for the second phrase and for the absence of "not reachable".
TEST(ListenScope, OnlyLoopbackIsDescribedAsUnreachableFromOtherMachines)
{
    EXPECT_NE(ocrd::describeListenScope(ListenScope::LoopbackOnly).find("not reachable from other machines"), std::string::npos);
    for (ListenScope open : {ListenScope::AllInterfaces, ListenScope::OneInterface}) {
        const std::string text = ocrd::describeListenScope(open);
        EXPECT_NE(text.find("reachable from other machines"), std::string::npos) << text;
        EXPECT_EQ(text.find("not reachable"), std::string::npos) << text;
    }
}

} // namespace
