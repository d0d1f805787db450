/*
 * Formats a moment in three ways: as the signing timestamp in UTC, as a local date-time text, or
 * as the kit's standard description. Each form without an argument passes the current clock
 * reading to its moment form.
 */
#include "recognition/DateCustom.h"

#include "recognition/BceSigning.h"

namespace custom {

std::string getUTCDate()
{
    return getUTCDate(kit::Clock::now());
}

std::string getUTCDate(kit::Clock::time_point moment)
{
    return kit::formatDate(moment, bce::timestampPattern, kit::TimeZone::UTC);
}

std::string timeString()
{
    return timeString(kit::Clock::now());
}

std::string timeString(kit::Clock::time_point moment)
{
    return kit::formatDate(moment, "yyyy-MM-dd HH:mm:ss", kit::TimeZone::Local);
}

std::string getDateString()
{
    return getDateString(kit::Clock::now());
}

std::string getDateString(kit::Clock::time_point moment)
{
    return kit::describeDate(moment);
}

} // namespace custom
