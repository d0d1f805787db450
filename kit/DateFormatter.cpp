/*
 * Formats and reads moments with small date patterns. A pattern is split into tokens, each either
 * a run of one field letter with its width or a literal, and both directions walk that list.
 * Formatting fills each field from the broken-down time and pads it with zeros. Reading requires
 * exactly width digits per field and an exact match for each literal, then checks the result
 * against timegm and the clock's range.
 */
#include "kit/DateFormatter.h"

#include <ctime>
#include <vector>

namespace kit {
namespace {

// One element of a pattern: a numeric field (letter and width) or a literal.
struct Token {
    char field = 0; // 0 for a literal
    size_t width = 0;
    std::string literal;
};

// A quote opens a literal that runs to the next quote, or to the end when none follows, and two
// quotes in a row give an empty literal. A run of one field letter, such as "yyyy", becomes one
// field of width 4. Any other character is a literal of its own.
std::vector<Token> tokenize(std::string_view pattern)
{
    std::vector<Token> tokens;
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            size_t end = pattern.find('\'', i + 1);
            if (end == std::string_view::npos)
                end = pattern.size();
            tokens.push_back({0, 0, std::string(pattern.substr(i + 1, end - i - 1))});
            i = end + 1;
        } else if (c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'm' || c == 's' || c == 'S') {
            size_t run = i;
            while (run < pattern.size() && pattern[run] == c)
                ++run;
            tokens.push_back({c, run - i, {}});
            i = run;
        } else {
            tokens.push_back({0, 0, std::string(1, c)});
            ++i;
        }
    }
    return tokens;
}

// Width is only a minimum: 7 in width 3 gives "007", but 2024 in width 2 stays "2024".
void appendNumber(std::string& out, long value, size_t width)
{
    std::string digits = std::to_string(value);
    if (digits.size() < width)
        out.append(width - digits.size(), '0');
    out += digits;
}

} // namespace

std::string formatDate(Clock::time_point moment, std::string_view pattern, TimeZone zone)
{
    auto sinceEpoch = moment.time_since_epoch();
    // Flooring keeps milliseconds within 0 to 999 before 1970 too: 0.25 s before the epoch becomes
    // second -1 plus 750 ms.
    auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    long millis = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count());
    std::time_t t = static_cast<std::time_t>(seconds.count());
    std::tm parts {};
    if (zone == TimeZone::UTC)
        gmtime_r(&t, &parts);
    else
        localtime_r(&t, &parts);

    std::string out;
    for (const Token& token : tokenize(pattern)) {
        switch (token.field) {
        case 0: out += token.literal; break;
        case 'y': appendNumber(out, parts.tm_year + 1900L, token.width); break;
        case 'M': appendNumber(out, parts.tm_mon + 1, token.width); break;
        case 'd': appendNumber(out, parts.tm_mday, token.width); break;
        case 'H': appendNumber(out, parts.tm_hour, token.width); break;
        case 'm': appendNumber(out, parts.tm_min, token.width); break;
        case 's': appendNumber(out, parts.tm_sec, token.width); break;
        case 'S': appendNumber(out, millis, token.width); break;
        }
    }
    return out;
}

std::optional<Clock::time_point> parseUTCDate(std::string_view text, std::string_view pattern)
{
    std::tm parts {};
    // Fields the pattern lacks keep these defaults: day 1 here, and from the zeroed struct,
    // January 1900 at midnight.
    parts.tm_mday = 1;
    long millis = 0;
    size_t pos = 0;
    for (const Token& token : tokenize(pattern)) {
        if (token.field == 0) {
            if (text.substr(pos, token.literal.size()) != token.literal)
                return std::nullopt;
            pos += token.literal.size();
            continue;
        }
        if (pos + token.width > text.size())
            return std::nullopt;
        int value = 0;
        for (size_t i = 0; i < token.width; ++i) {
            char c = text[pos + i];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        pos += token.width;
        switch (token.field) {
        case 'y': parts.tm_year = value - 1900; break;
        case 'M': parts.tm_mon = value - 1; break;
        case 'd': parts.tm_mday = value; break;
        case 'H': parts.tm_hour = value; break;
        case 'm': parts.tm_min = value; break;
        case 's': parts.tm_sec = value; break;
        case 'S': millis = value; break;
        }
    }
    if (pos != text.size())
        return std::nullopt;
    // Reject what timegm would silently carry over (month 13, 31 February, 24:00).
    std::tm given = parts;
    // timegm normalizes parts in place, so any field that changed was out of range. For example,
    // 2023-02-30 comes back as 2 March and is refused.
    std::time_t t = timegm(&parts);
    if (t == static_cast<std::time_t>(-1) || parts.tm_year != given.tm_year || parts.tm_mon != given.tm_mon
        || parts.tm_mday != given.tm_mday || parts.tm_hour != given.tm_hour || parts.tm_min != given.tm_min
        || parts.tm_sec != given.tm_sec)
        return std::nullopt;
    // The clock counts nanoseconds in 64 bits, about 292 years either side of
    // 1970; a year such as 0001 or 9999 would overflow it.
    constexpr std::time_t earliest = std::chrono::duration_cast<std::chrono::seconds>(Clock::duration::min()).count() + 1;
    constexpr std::time_t latest = std::chrono::duration_cast<std::chrono::seconds>(Clock::duration::max()).count() - 1;
    if (t < earliest || t > latest)
        return std::nullopt;
    return Clock::from_time_t(t) + std::chrono::milliseconds(millis);
}

std::string describeDate(Clock::time_point moment)
{
    // The offset is quoted, so it is copied unchanged after the UTC fields.
    return formatDate(moment, "yyyy-MM-dd HH:mm:ss '+0000'", TimeZone::UTC);
}

} // namespace kit
