#pragma once

#include <string>

namespace ocrd {

// Who can reach a listening address: only this machine (a loopback address
// or "localhost"), every network of the machine (a wildcard address) or the
// networks of one interface.
enum class ListenScope { LoopbackOnly, AllInterfaces, OneInterface };

ListenScope listenScopeOf(const std::string& host);

// A few words for the start-up log line.
std::string describeListenScope(ListenScope scope);

} // namespace ocrd
