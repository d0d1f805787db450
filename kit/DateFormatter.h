#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

using Clock = std::chrono::system_clock;

enum class TimeZone { UTC, Local };

// Formats a moment with a date pattern in the usual notation: "yyyy" year,
// "MM" month, "dd" day, "HH" 24-hour hour, "mm" minute, "ss" second, "SSS"
// milliseconds, text in single quotes and every other character as itself.
// Always the Gregorian calendar and ASCII digits, whatever the user's locale.
std::string formatDate(Clock::time_point moment, std::string_view pattern, TimeZone zone);

// Reads a UTC moment written in such a pattern. Every field must have exactly
// its number of digits and every literal must match, and the moment must lie
// within the clock's range (the years 1678 to 2261 are safe); nullopt
// otherwise.
std::optional<Clock::time_point> parseUTCDate(std::string_view text, std::string_view pattern);

// The standard description of a moment: "yyyy-MM-dd HH:mm:ss +0000", in UTC.
std::string describeDate(Clock::time_point moment);

} // namespace kit
