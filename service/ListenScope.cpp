#include "service/ListenScope.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace ocrd {

ListenScope listenScopeOf(const std::string& host)
{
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
    return {};
}

} // namespace ocrd
