/*
 * Checks the helpers that build a record's detail text and its two row texts: the detail is every
 * line's words each followed by " \n\n", and the rows are the first and second lines' words. A
 * missing line or unset words give empty text, and a null record gives an empty detail.
 */
#include "archive/WordsText.h"

#include <gtest/gtest.h>

namespace {

// A nullopt entry adds a line whose words were never set, checking that an unset line counts as
// empty text.
std::shared_ptr<KWOCRRecognitionModel> recordWithLines(const std::vector<std::optional<std::string>>& words)
{
    auto record = std::make_shared<KWOCRRecognitionModel>();
    KWOCRRecognitionModel::Lines lines;
    for (const auto& text : words) {
        auto line = std::make_shared<KWOCRRecognitionLocationModel>();
        if (text)
            line->setWords(*text);
        lines.push_back(line);
    }
    record->setWords_result(lines);
    return record;
}

// detail, first and second are the expected outputs of the three helpers, in that order.
struct TextCase {
    const char* name;
    std::vector<std::optional<std::string>> lines;
    std::string detail, first, second;
};

const TextCase textCases[] = {
    {"two_lines", {"A", "B"}, "A \n\nB \n\n", "A", "B"},
    {"one_line", {"only"}, "only \n\n", "only", ""},
    {"first_without_text", {std::nullopt, "second"}, " \n\nsecond \n\n", "", "second"},
    {"three_lines", {"x", "y", "z"}, "x \n\ny \n\nz \n\n", "x", "y"},
    {"no_lines", {}, "", "", ""},
};

class WordsTexts : public testing::TestWithParam<TextCase> {};

TEST_P(WordsTexts, BuildsDetailAndRowTexts)
{
    const TextCase& c = GetParam();
    auto record = recordWithLines(c.lines);
    EXPECT_EQ(words_text::detailText(record.get()), c.detail);
    EXPECT_EQ(words_text::firstLine(*record), c.first);
    EXPECT_EQ(words_text::secondLine(*record), c.second);
}

INSTANTIATE_TEST_SUITE_P(Records, WordsTexts, testing::ValuesIn(textCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WordsTexts, NoRecordGivesAnEmptyText)
{
    EXPECT_EQ(words_text::detailText(nullptr), "");
}

} // namespace
