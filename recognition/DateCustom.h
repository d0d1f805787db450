#pragma once

#include "kit/DateFormatter.h"

#include <string>

// Date texts. Each takes the current moment, or the moment given; always the
// Gregorian calendar and ASCII digits, whatever the user's locale.
namespace custom {

// The request timestamp, "yyyy-MM-dd'T'HH:mm:ss'Z'" in UTC.
std::string getUTCDate();
std::string getUTCDate(kit::Clock::time_point moment);

// "yyyy-MM-dd HH:mm:ss" in local time.
std::string timeString();
std::string timeString(kit::Clock::time_point moment);

// The standard description of the moment, "yyyy-MM-dd HH:mm:ss +0000" in UTC.
std::string getDateString();
std::string getDateString(kit::Clock::time_point moment);

} // namespace custom
