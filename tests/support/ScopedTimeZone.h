#pragma once

#include "tests/support/ScopedEnvironment.h"

#include <ctime>

namespace testing_support {

// Switches the process's local time zone (TZ) for the life of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_zone("TZ", zone) { ::tzset(); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    // Members end in reverse order: TZ is restored first, then read again.
    struct Reread {
        ~Reread() { ::tzset(); }
    };
    Reread m_reread;
    ScopedEnvironment m_zone;
};

} // namespace testing_support
