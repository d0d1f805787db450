/*
 * Checks kit's date formatting and UTC parsing against one fixed moment. Patterns use the field
 * letters yyyy, MM, dd, HH, mm, ss and SSS, with literal text in single quotes. Formatting is
 * tried in UTC, in a local zone set by ScopedTimeZone, and under several process locales. Parsing
 * must take exactly what formatting writes, refuse any text that is malformed or out of range, and
 * refuse moments the clock cannot hold, with round trips showing that parse and format agree.
 */
#include "kit/DateFormatter.h"

#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace {

using kit::Clock;

// 2017-03-05 06:07:09.042 UTC
const Clock::time_point moment = Clock::from_time_t(1488694029) + std::chrono::milliseconds(42);

// A pattern and the exact text it must give for the fixed moment in UTC.
struct FormatCase {
    const char* pattern;
    const char* text;
};

// Each field is zero-padded to the width of its letters, so 42 ms becomes "042" under SSS, and
// quoted text such as 'T' or 'quoted' is copied without the quotes.
const FormatCase formatCases[] = {
    {"yyyy-MM-dd'T'HH:mm:ss'Z'", "2017-03-05T06:07:09Z"},
    {"yyyy_MM_dd_HH_mm_ss", "2017_03_05_06_07_09"},
    {"yyyy-MM-dd_HH-mm-ss", "2017-03-05_06-07-09"},
    {"yyyy-MM-dd HH:mm:ss.SSS", "2017-03-05 06:07:09.042"},
    {"'quoted' yyyy", "quoted 2017"},
};

class FormatUTC : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatUTC, WritesEveryFieldWithItsWidth)
{
    // The same moment feeds every case, so only the pattern decides what differs.
    EXPECT_EQ(kit::formatDate(moment, GetParam().pattern, kit::TimeZone::UTC), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Patterns, FormatUTC, testing::ValuesIn(formatCases));

using testing_support::ScopedTimeZone;

// 1488729601 is the fixed moment plus 35572 s (9 h 52 min 52 s), which gives 16:00:01 UTC. The two
// checks compare that one instant in Local and in UTC, so they show that Local converts and UTC
// does not.
TEST(FormatLocal, FollowsTheLocalTimeZoneAcrossMidnight)
{
    ScopedTimeZone zone("Asia/Shanghai"); // UTC+8, no daylight saving
    // 2017-03-05 16:00:01 UTC is past midnight on the 6th in Shanghai.
    EXPECT_EQ(kit::formatDate(Clock::from_time_t(1488729601), "yyyy_MM_dd_HH_mm_ss", kit::TimeZone::Local),
              "2017_03_06_00_00_01");
    EXPECT_EQ(kit::formatDate(Clock::from_time_t(1488729601), "yyyy_MM_dd_HH_mm_ss", kit::TimeZone::UTC),
              "2017_03_05_16_00_01");
}

TEST(FormatLocale, DigitsAndCalendarIgnoreTheUserLocale)
{
    // Whatever locale is present, the text stays Gregorian with ASCII digits.
    for (const char* name : {"th_TH.UTF-8", "ar_EG.UTF-8", "C.UTF-8"}) {
        // setlocale returns null and changes nothing when a locale is not installed, so the check
        // still runs under whatever locale is current.
        std::setlocale(LC_ALL, name);
        EXPECT_EQ(kit::formatDate(moment, "yyyy-MM-dd'T'HH:mm:ss'Z'", kit::TimeZone::UTC), "2017-03-05T06:07:09Z") << name;
    }
    // Puts the process back in the "C" locale so that later tests do not run under the last locale
    // tried.
    std::setlocale(LC_ALL, "C");
}

TEST(Describe, IsUtcWithZeroOffset)
{
    // describeDate takes no zone or pattern. The expected text is UTC with a "+0000" offset, and
    // the 42 ms are dropped.
    EXPECT_EQ(kit::describeDate(moment), "2017-03-05 06:07:09 +0000");
}

TEST(ParseUTC, ReadsWhatFormatWrites)
{
    auto parsed = kit::parseUTCDate("2017-03-05T06:07:09Z", "yyyy-MM-dd'T'HH:mm:ss'Z'");
    ASSERT_TRUE(parsed);
    // The parsed value must equal the whole-second instant exactly, with no fractional part left
    // over.
    EXPECT_EQ(*parsed, Clock::from_time_t(1488694029));
}

TEST(ParseUTC, RefusesTextThatDoesNotFitExactly)
{
    const char* invalid[] = {
        "2017-03-05T06:07:09",    // literal missing
        "2017-03-05T06:07:09ZZ",  // trailing text
        "2017-3-05T06:07:09Z",    // short field
        "2017-13-05T06:07:09Z",   // month 13
        "2017-02-30T06:07:09Z",   // 30 February
        "2017-03-05T24:00:00Z",   // hour 24
        "2017-03-05T06:60:09Z",   // minute 60
        "2017-03-05 06:07:09Z",   // wrong separator
        "２０17-03-05T06:07:09Z", // non-ASCII digits
        "",
    };
    // Every entry must give nullopt, and the streamed text names the entry that failed.
    for (const char* text : invalid)
        EXPECT_EQ(kit::parseUTCDate(text, "yyyy-MM-dd'T'HH:mm:ss'Z'"), std::nullopt) << text;
}

// The clock counts nanoseconds in 64 bits: from 1677-09-21T00:12:43.145Z to
// 2262-04-11T23:47:16.854Z. Four-digit years reach far beyond that.
TEST(ParseUTC, ReadsMomentsUpToTheClocksLimits)
{
    // The first and last entries lie within two seconds inside the clock's range (00:12:43.145 and
    // 23:47:16.854). Each one must also format back to the same text.
    for (const char* text : {"1677-09-21T00:12:45Z", "1678-01-01T00:00:00Z", "1969-12-31T23:59:58Z",
                             "2262-04-11T23:47:15Z"}) {
        auto parsed = kit::parseUTCDate(text, "yyyy-MM-dd'T'HH:mm:ss'Z'");
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(kit::formatDate(*parsed, "yyyy-MM-dd'T'HH:mm:ss'Z'", kit::TimeZone::UTC), text);
    }
}

TEST(ParseUTC, RefusesMomentsBeyondTheClock)
{
    // 1677-09-21T00:12:43Z is 0.145 s before the first moment the clock holds, and
    // 2262-04-11T23:47:17Z is just past the last. Years 0000 and 0001 and the largest four-digit
    // date are refused as well.
    for (const char* text : {"0000-01-01T00:00:00Z", "0001-01-01T00:00:00Z", "1677-09-21T00:12:43Z",
                             "2262-04-11T23:47:17Z", "2263-01-01T00:00:00Z", "9999-12-31T23:59:59Z"})
        EXPECT_EQ(kit::parseUTCDate(text, "yyyy-MM-dd'T'HH:mm:ss'Z'"), std::nullopt) << text;
}

} // namespace
