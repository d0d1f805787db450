#pragma once

#include <chrono>

namespace kit {

// Settings of a session, fixed when the session is made.
struct URLSessionConfiguration {
    // A request that cannot connect within this time, or that then sends and
    // receives nothing for this long, ends with a time-out error.
    std::chrono::milliseconds timeoutIntervalForRequest = std::chrono::seconds(60);

    static URLSessionConfiguration defaultSessionConfiguration() { return {}; }
};

} // namespace kit
