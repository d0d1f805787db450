/*
 * Produces strictly increasing IDs from the wall clock, using a lock-free compare-and-swap loop on
 * the last value handed out.
 */
#include "service/LogIdGenerator.h"

#include <algorithm>
#include <chrono>

namespace ocrd {

std::uint64_t LogIdGenerator::next()
{
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const auto candidate = static_cast<std::uint64_t>(std::max<std::int64_t>(now.count(), 0));
    std::uint64_t last = m_last.load();
    std::uint64_t id;
    do {
        // When the clock stalls or goes back, last + 1 wins. For example, with last 500 and
        // candidate 480 the ID is 501.
        id = std::max(candidate, last + 1);
    } while (!m_last.compare_exchange_weak(last, id));
    return id;
}

} // namespace ocrd
