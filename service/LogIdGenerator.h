#pragma once

#include <atomic>
#include <cstdint>

namespace ocrd {

// Hands out "log_id" values: the current time in microseconds since 1970,
// raised when needed so that every value is greater than the one before.
// Unique within a process, and across restarts as long as the clock does not
// go back. Safe to call from any thread.
class LogIdGenerator {
public:
    std::uint64_t next();

private:
    std::atomic<std::uint64_t> m_last {0};
};

} // namespace ocrd
