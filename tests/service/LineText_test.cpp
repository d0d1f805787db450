/*
 * Checks ocrd::LineText::normalized, which tidies one line of engine text. It trims ASCII and
 * ideographic space at both ends and drops space between ideographs, kana and full-width
 * punctuation. Space between Latin words, and between an ideograph and Latin text, is kept, and
 * invalid or cut-off UTF-8 passes through unchanged. A fixed table covers chosen inputs, and a
 * random test checks general properties on arbitrary byte mixes.
 */
#include "service/LineText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace {

struct LineCase {
    const char* name;
    std::string raw;
    std::string normalized;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}


// "文 \xE6\x96" keeps its space because the cut two-byte tail is not read as an ideograph.
const LineCase lineCases[] = {
    {"trims_ascii_space", "  The quick fox \n", "The quick fox"},
    {"keeps_latin_word_spaces", "a  b c", "a  b c"},
    {"drops_space_between_ideographs", "识 别 图 片", "识别图片"},
    {"drops_runs_and_tabs_between_ideographs", "识 \t 别", "识别"},
    {"drops_space_before_full_width_punctuation", "很好 ， 我们 。", "很好，我们。"},
    {"drops_ideographic_space_between_ideographs", "文\u3000字", "文字"},
    {"keeps_space_between_ideograph_and_latin", "价格 Price 128 元", "价格 Price 128 元"},
    {"drops_space_between_kana", "ひ ら が な カ タ", "ひらがなカタ"},
    {"trims_ideographic_space", "\u3000文字\u3000", "文字"},
    {"extension_b_ideographs", "\U00020000 \U00020001", "\U00020000\U00020001"},
    {"only_space", " \t\n ", ""},
    {"empty", "", ""},
    {"keeps_invalid_bytes", "a \xFF b", "a \xFF b"},
    {"cut_sequence_at_end", "文 \xE6\x96", "文 \xE6\x96"},
};

class LineTextNormalization : public testing::TestWithParam<LineCase> {};

TEST_P(LineTextNormalization, Normalizes)
{
    EXPECT_EQ(ocrd::LineText::normalized(GetParam().raw), GetParam().normalized);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineTextNormalization, testing::ValuesIn(lineCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Arbitrary bytes from the engine: normalising never grows the text, never
// leaves space at either end, and a second pass changes nothing.
TEST(LineTextProperties, AnyBytesAreHandledAndTheResultIsStable)
{
    // A fixed seed of 7 makes every run build the same 2000 strings, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    // The pieces include stray UTF-8 lead and continuation bytes, \xFF, and a four-byte Extension
    // B ideograph, so broken and long sequences meet spaces.
    const std::string pieces[] = {" ", "\t", "\u3000", "文", "字", "a", "B", ",", "，", "\xE6", "\x96", "\xFF", "\U00020000"};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Between 0 and 11 pieces per string, so empty input is also tried.
        for (int i = random() % 12; i > 0; --i)
            text += pieces[random() % std::size(pieces)];
        const std::string once = ocrd::LineText::normalized(text);
        EXPECT_LE(once.size(), text.size());
        EXPECT_EQ(ocrd::LineText::normalized(once), once) << text;
        if (!once.empty()) {
            EXPECT_NE(once.front(), ' ');
            EXPECT_NE(once.back(), ' ');
        }
    }
}

} // namespace
