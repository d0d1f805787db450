/*
 * Checks the three custom date texts under a fixed UTC+8 zone and a locale other than the default.
 * The three forms are ISO UTC ending in Z, local wall-clock time, and UTC with a +0000 offset. A
 * text that followed the locale's digits or calendar would therefore differ. The fixture sets TZ
 * through ScopedTimeZone and restores the locale in TearDown. Fixed moments cover a roll across
 * the day, the leap day and the year, plus a moment beyond 2038. The forms with no argument are
 * matched against each second between two clock readings.
 */
#include "recognition/DateCustom.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <locale>

namespace {

using namespace std::chrono;

// Sets TZ and a locale other than the default for the test, and puts both back after.
class DateCustomTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The name is copied into a string because the pointer setlocale returns can be
        // overwritten by later setlocale calls.
        m_savedLocale = std::setlocale(LC_ALL, nullptr);
        // The first locale this machine has: a Thai or Arabic one would use
        // other digits or another calendar if the texts followed the locale.
        for (const char* name : {"th_TH.UTF-8", "ar_EG.UTF-8", "fa_IR.UTF-8", "de_DE.UTF-8", "C.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) {
                m_locale = name;
                break;
            }
        }
        // Fails the test if none of the listed locales is installed.
        ASSERT_FALSE(m_locale.empty());
    }

    void TearDown() override
    {
        std::setlocale(LC_ALL, m_savedLocale.c_str());
    }

    static kit::Clock::time_point at(int y, unsigned m, unsigned d, int h, int min, int s, int ms = 0)
    {
        // Builds a UTC time_point from calendar fields through sys_days; the optional milliseconds
        // let a case fall just before a second ends.
        return sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(min) + seconds(s) + milliseconds(ms);
    }

    std::string m_locale;

private:
    testing_support::ScopedTimeZone m_zone {"CST-8"}; // UTC+8, no daylight saving
    std::string m_savedLocale;
};

struct DateCase {
    const char* name;
    kit::Clock::time_point moment;
    const char* utc;       // getUTCDate
    const char* local;     // timeString at UTC+8
    const char* described; // getDateString
};

TEST_F(DateCustomTest, TextsOfFixedMoments)
{
    const DateCase cases[] = {
        {"epoch", at(1970, 1, 1, 0, 0, 0), "1970-01-01T00:00:00Z", "1970-01-01 08:00:00", "1970-01-01 00:00:00 +0000"},
        {"leap_day_last_second_rolls_local_day", at(2020, 2, 29, 23, 59, 59, 999), "2020-02-29T23:59:59Z",
         "2020-03-01 07:59:59", "2020-02-29 23:59:59 +0000"},
        {"single_digit_fields_padded", at(2024, 1, 2, 3, 4, 5), "2024-01-02T03:04:05Z", "2024-01-02 11:04:05",
         "2024-01-02 03:04:05 +0000"},
        {"local_new_year_before_utc", at(2023, 12, 31, 16, 0, 0), "2023-12-31T16:00:00Z", "2024-01-01 00:00:00",
         "2023-12-31 16:00:00 +0000"},
        {"beyond_2038", at(2040, 7, 15, 12, 30, 45), "2040-07-15T12:30:45Z", "2040-07-15 20:30:45",
         "2040-07-15 12:30:45 +0000"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in locale " + m_locale);
        EXPECT_EQ(custom::getUTCDate(c.moment), c.utc);
        EXPECT_EQ(custom::timeString(c.moment), c.local);
        EXPECT_EQ(custom::getDateString(c.moment), c.described);
    }
}

TEST_F(DateCustomTest, CurrentMomentForms)
{
    // Floored to a whole second, so the loop below steps through each second that could have been
    // printed.
    const auto before = floor<seconds>(kit::Clock::now());
    const std::string utc = custom::getUTCDate();
    const std::string local = custom::timeString();
    const std::string described = custom::getDateString();
    const auto after = kit::Clock::now();

    auto oneOf = [&](auto format, const std::string& text) {
        // The text read between the two clock readings must match the format of one of these whole
        // seconds.
        for (auto t = before; t <= after; t += seconds(1))
            if (format(t) == text)
                return true;
        return false;
    };
    EXPECT_TRUE(oneOf([](auto t) { return custom::getUTCDate(t); }, utc)) << utc;
    EXPECT_TRUE(oneOf([](auto t) { return custom::timeString(t); }, local)) << local;
    EXPECT_TRUE(oneOf([](auto t) { return custom::getDateString(t); }, described)) << described;
    // Fixed lengths: 20 for the form with T and Z, and 19 for the local form.
    EXPECT_EQ(utc.size(), 20u);
    EXPECT_EQ(local.size(), 19u);
}

} // namespace
