/*
 * Checks the record model and its line model: a record made fresh or from an answer is stamped
 * with local wall time in the yyyy-MM-dd_HH-mm-ss form, its setters keep exactly what they are
 * given, and a fresh line has a zero box and no text. The date checks read the clock just before
 * and just after construction and accept either formatted stamp.
 */
#include "archive/KWOCRRecognitionModel.h"

#include "kit/DateFormatter.h"

#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using testing_support::ScopedTimeZone;

TEST(KWOCRRecognitionModel, NewRecordCarriesTheLocalTimeOfCreation)
{
    // Eight hours east of UTC, no daylight saving: the local stamp differs from the UTC one.
    ScopedTimeZone zone("WCT-8");
    // Shifting a UTC instant by eight hours gives the local wall time under the zone set above, so
    // the expectation avoids the local-time path that the record itself uses.
    auto inEightHours = [](kit::Clock::time_point t) {
        return kit::formatDate(t + std::chrono::hours(8), "yyyy-MM-dd_HH-mm-ss", kit::TimeZone::UTC);
    };
    std::string before = inEightHours(kit::Clock::now());
    KWOCRRecognitionModel record;
    std::string after = inEightHours(kit::Clock::now());

    // Either stamp is accepted because a second boundary may fall between the two clock reads,
    // making before and after differ.
    EXPECT_TRUE(record.date() == before || record.date() == after) << record.date();
    // A default record has no log id, no lines and a zero count.
    EXPECT_TRUE(record.log_id().empty());
    EXPECT_TRUE(record.words_result().empty());
    EXPECT_EQ(record.words_result_num(), 0);
}

TEST(KWOCRRecognitionModel, RecordsReadFromAnswersAreDatedWhenRead)
{
    ScopedTimeZone zone("WCT-8");
    auto answer = nlohmann::json::parse(R"({"words_result": [{"words": "a"}]})");
    // Unlike the first test, this expectation is built with the local-time path directly.
    std::string before = kit::formatDate(kit::Clock::now(), "yyyy-MM-dd_HH-mm-ss", kit::TimeZone::Local);
    auto record = KWOCRRecognitionModel::fromAnswer(answer);
    std::string after = kit::formatDate(kit::Clock::now(), "yyyy-MM-dd_HH-mm-ss", kit::TimeZone::Local);
    // ASSERT ends the test before a null record would be dereferenced below.
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->date() == before || record->date() == after) << record->date();
}

TEST(KWOCRRecognitionModel, KeepsTheLineListItIsGiven)
{
    auto first = std::make_shared<KWOCRRecognitionLocationModel>();
    auto second = std::make_shared<KWOCRRecognitionLocationModel>();
    KWOCRRecognitionModel record;
    // The list is kept as the same shared pointers, so identity is compared below rather than
    // content.
    record.setWords_result({first, second});
    ASSERT_EQ(record.words_result().size(), 2u);
    EXPECT_EQ(record.words_result()[0], first);
    EXPECT_EQ(record.words_result()[1], second);

    // Text fields are the record's own copies.
    std::string text = "log 1";
    record.setLog_id(text);
    // Changing the caller's string after the set must not reach the record.
    text[0] = 'X';
    EXPECT_EQ(record.log_id(), "log 1");
    record.setDate("2017-03-05_14-07-09");
    EXPECT_EQ(record.date(), "2017-03-05_14-07-09");
    // A negative count is stored as given; the setter applies no range check.
    record.setWords_result_num(-7);
    EXPECT_EQ(record.words_result_num(), -7);
}

TEST(KWOCRRecognitionLocationModel, StartsWithZeroBoxAndNoText)
{
    // A default line has all four box fields at zero and empty text.
    KWOCRRecognitionLocationModel line;
    EXPECT_EQ(line.height(), 0);
    EXPECT_EQ(line.left(), 0);
    EXPECT_EQ(line.top(), 0);
    EXPECT_EQ(line.width(), 0);
    EXPECT_TRUE(line.words().empty());

    line.setHeight(1);
    line.setLeft(2);
    line.setTop(3);
    line.setWidth(4);
    line.setWords("词");
    EXPECT_EQ(line.height(), 1);
    EXPECT_EQ(line.left(), 2);
    EXPECT_EQ(line.top(), 3);
    EXPECT_EQ(line.width(), 4);
    EXPECT_EQ(line.words(), "词");
}

} // namespace
