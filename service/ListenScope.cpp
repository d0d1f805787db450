/*
 * Classifies a listening host from its literal text alone, with no name resolution: loopback,
 * wildcard or one interface. namesLoopback trims a Host header, strips its port, lower-cases it
 * and reuses that classification. describeListenScope turns a scope into words for the log.
 */
#include "service/ListenScope.h"

#include "kit/Settings.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>

namespace ocrd {

ListenScope listenScopeOf(const std::string& host)
{
    // Only this exact lowercase spelling matches; namesLoopback lower-cases before it calls here.
    if (host == "localhost")
        return ListenScope::LoopbackOnly;
    in_addr v4 {};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        const uint32_t address = ntohl(v4.s_addr);
        if (address == INADDR_ANY)
            return ListenScope::AllInterfaces;
        return (address >> 24) == 127 ? ListenScope::LoopbackOnly : ListenScope::OneInterface;
    }
    in6_addr v6 {};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_UNSPECIFIED(&v6))
            return ListenScope::AllInterfaces;
        if (IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127))
            return ListenScope::LoopbackOnly;
        return ListenScope::OneInterface;
    }
    // Another host name may resolve to any address.
    return ListenScope::OneInterface;
}

bool namesLoopback(const std::string& hostHeader)
{
    // An empty header, or one of only blanks, gives false rather than a scope.
    const size_t first = hostHeader.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    // Spaces and tabs are trimmed at both ends before the port is removed. Here first is a valid
    // index, so the last non-blank position is at or after it.
    std::string host = kit::hostWithoutPort(hostHeader.substr(first, hostHeader.find_last_not_of(" \t") - first + 1));
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return listenScopeOf(host) == ListenScope::LoopbackOnly;
}

std::string describeListenScope(ListenScope scope)
{
    switch (scope) {
    case ListenScope::LoopbackOnly:
        return "loopback only: not reachable from other machines";
    case ListenScope::AllInterfaces:
        return "all network interfaces: reachable from other machines";
    case ListenScope::OneInterface:
        return "a network interface: reachable from other machines";
    }
    // Reached only for a value outside the three enumerators, and gives an empty string.
    return {};
}

} // namespace ocrd
