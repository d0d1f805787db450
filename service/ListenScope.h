#pragma once

#include <string>

namespace ocrd {

// Who can reach a listening address: only this machine (a loopback address
// or "localhost"), every network of the machine (a wildcard address) or the
// networks of one interface.
enum class ListenScope { LoopbackOnly, AllInterfaces, OneInterface };

ListenScope listenScopeOf(const std::string& host);

// Whether a "Host" header value (with or without a port) names this machine
// by a loopback name or address. A service on loopback answers only these,
// so that a page in a browser whose name was re-pointed at 127.0.0.1 cannot
// reach it under its own name.
bool namesLoopback(const std::string& hostHeader);

// A few words for the start-up log line.
std::string describeListenScope(ListenScope scope);

} // namespace ocrd
