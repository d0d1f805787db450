/*
 * Pins down the rule that turns one recognition answer into a record, through two entry points
 * that must agree: the model's fromAnswer on a parsed tree and the reader's recordFromData on raw
 * bytes. A table of answers with expected records covers number truncation and clamping, strings
 * with a leading integer, wrong kinds read as absent, case-sensitive names and log ids kept digit
 * for digit, while answers with no object line give no record. A second table checks that
 * recordFromData accepts exactly the byte texts the kit JSON reader accepts and reads them to the
 * same record. A last test reuses one reader over several answers.
 */
#include "archive/KWOCRRecognitionModel.h"
#include "archive/KWOCRRecognitionReader.h"
#include "kit/JSONSerialization.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// These are the bounds that out-of-range values clamp to in the ValuesBeyond32BitsClamped case.
constexpr int32_t int32Max = INT32_MAX;
constexpr int32_t int32Min = INT32_MIN;

// Line and Record are plain value copies of the model, so gtest can compare them with defaulted
// equality and print them on a mismatch.
struct Line {
    std::string words;
    int32_t height = 0, left = 0, top = 0, width = 0;

    bool operator==(const Line&) const = default;
};

struct Record {
    std::string log_id;
    int32_t words_result_num = 0;
    std::vector<Line> lines;

    bool operator==(const Record&) const = default;
};

struct Case {
    const char* name;
    const char* answer; // JSON text
    std::optional<Record> expected; // nullopt: the answer yields no record
};

// gtest finds these PrintTo overloads by argument-dependent lookup in this namespace, so failures
// show field values rather than raw bytes.
void PrintTo(const Line& line, std::ostream* os)
{
    *os << "{\"" << line.words << "\" h=" << line.height << " l=" << line.left << " t=" << line.top
        << " w=" << line.width << "}";
}

void PrintTo(const Record& record, std::ostream* os)
{
    *os << "{log_id=\"" << record.log_id << "\" num=" << record.words_result_num << " lines=[";
    for (const Line& line : record.lines)
        PrintTo(line, os);
    *os << "]}";
}

// Printing a case by its name keeps parameter dumps short.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Copies every line in order; a null line is reported as a failure and left out, so the later
// comparison also shows one line fewer.
Record snapshot(const KWOCRRecognitionModel& model)
{
    Record record {model.log_id(), model.words_result_num(), {}};
    for (const auto& line : model.words_result()) {
        EXPECT_NE(line, nullptr);
        if (line)
            record.lines.push_back({line->words(), line->height(), line->left(), line->top(), line->width()});
    }
    return record;
}

// Box helper in the order of the line record's fields.
Line line(std::string words, int32_t height, int32_t left, int32_t top, int32_t width)
{
    // Arguments follow height, left, top, width, so line("a", 24, 6, 10, 120) means height 24,
    // left 6, top 10 and width 120.
    return {std::move(words), height, left, top, width};
}

// Cases up to TextLogId expect a record and the rest expect none. Worked values: 12.9 reads 12 and
// -3.5 reads -3; a string gives only a leading integer after white space and an optional sign, so
// " 7px" is 7, "+8" is 8, "7.9" is 7, "1e3" is 1, and "0x1F", "- 3" or "abc" is 0; values past 32
// bits clamp, so 2147483648 becomes INT32_MAX; words_result_num is read on its own and need not
// match the line count; log_id keeps every digit, even past 64 bits or double precision.
const Case cases[] = {
    {"TypicalAnswer",
     R"({"log_id": 2471272194, "words_result_num": 2, "words_result": [
           {"location": {"left": 6, "top": 10, "width": 120, "height": 24}, "words": "Hello world"},
           {"location": {"left": 8, "top": 40, "width": 96, "height": 22}, "words": "你好，世界"}]})",
     Record {"2471272194", 2, {line("Hello world", 24, 6, 10, 120), line("你好，世界", 22, 8, 40, 96)}}},
    {"ThreeLinesWhateverTheCountSays",
     R"({"log_id": 1, "words_result_num": 1, "words_result": [
           {"words": "first"}, {"words": "second"}, {"words": "third"}]})",
     Record {"1", 1, {line("first", 0, 0, 0, 0), line("second", 0, 0, 0, 0), line("third", 0, 0, 0, 0)}}},
    {"FractionsTruncatedTowardsZero",
     R"({"words_result": [{"words": "a", "location": {"left": 12.9, "top": -3.5, "width": 0.99, "height": -0.99}}],
         "words_result_num": 1.7})",
     Record {"", 1, {line("a", 0, 12, -3, 0)}}},
    {"StringsWithLeadingInteger",
     R"({"words_result": [{"words": "a", "location": {"left": "12", "top": " 7px", "width": "abc", "height": "-42"}},
                          {"words": "b", "location": {"left": "\t\n 5", "top": "+8", "width": "", "height": "7.9"}},
                          {"words": "c", "location": {"left": "- 3", "top": "0x1F", "width": "1e3", "height": "  -0"}}],
         "words_result_num": "3 lines"})",
     Record {"", 3, {line("a", -42, 12, 7, 0), line("b", 7, 5, 8, 0), line("c", 0, 0, 0, 1)}}},
    {"ValuesBeyond32BitsClamped",
     R"({"words_result": [
           {"words": "numbers", "location": {"left": 1e20, "top": -1e20, "width": 18446744073709551615, "height": -9223372036854775808}},
           {"words": "edges", "location": {"left": 2147483647, "top": -2147483648, "width": 2147483648, "height": -2147483649}},
           {"words": "strings", "location": {"left": "99999999999999999999", "top": "-99999999999", "width": "2147483647", "height": "-2147483648"}}],
         "words_result_num": 4294967297})",
     Record {"", int32Max,
             {line("numbers", int32Min, int32Max, int32Min, int32Max), line("edges", int32Min, int32Max, int32Min, int32Max),
              line("strings", int32Min, int32Max, int32Min, int32Max)}}},
    {"UnexpectedKindsReadAsAbsent",
     R"({"log_id": null, "words_result_num": [3], "words_result": [
           {"words": null, "location": {"left": null, "top": [1], "width": {"v": 2}, "height": true}},
           {"words": 42, "location": [1, 2, 3, 4]},
           {"words": ["x"], "location": "10,20,30,40"},
           {"words": {"text": "y"}, "location": null}]})",
     Record {"", 0, {line("", 0, 0, 0, 0), line("", 0, 0, 0, 0), line("", 0, 0, 0, 0), line("", 0, 0, 0, 0)}}},
    {"ElementsThatAreNotObjectsSkipped",
     R"({"words_result": [null, 5, "text", ["words"], {"words": "kept"}, true]})",
     Record {"", 0, {line("kept", 0, 0, 0, 0)}}},
    {"MissingLocationGivesZeroBox",
     R"({"words_result": [{"words": "no box"}]})",
     Record {"", 0, {line("no box", 0, 0, 0, 0)}}},
    {"MissingWordsGivesEmptyText",
     R"({"words_result": [{"location": {"left": 1, "top": 2, "width": 3, "height": 4}}, {"words": "second"}]})",
     Record {"", 0, {line("", 4, 1, 2, 3), line("second", 0, 0, 0, 0)}}},
    {"OtherMembersChangeNothing",
     R"({"log_id": "abc-1", "direction": 0, "words_result_num": 1, "extra": {"words_result": []},
         "words_result": [{"words": "w", "probability": {"average": 0.9}, "chars": [{"char": "w"}],
                           "location": {"left": 1, "top": 2, "width": 3, "height": 4, "angle": 90}}]})",
     Record {"abc-1", 1, {line("w", 4, 1, 2, 3)}}},
    {"NamesMatchedCaseSensitively",
     R"({"LOG_ID": 7, "Words_Result_Num": 2, "words_result": [{"Words": "x", "Location": {"left": 1},
                                                                "location": {"Left": 1, "top": 2}}]})",
     Record {"", 0, {line("", 0, 0, 2, 0)}}},
    {"LogIdKeepsAllDigits",
     R"({"log_id": 18446744073709551615, "words_result": [{"words": "a"}]})",
     Record {"18446744073709551615", 0, {line("a", 0, 0, 0, 0)}}},
    {"NegativeLogIdBeyondDoublePrecision",
     R"({"log_id": -9007199254740993, "words_result": [{"words": "a"}]})",
     Record {"-9007199254740993", 0, {line("a", 0, 0, 0, 0)}}},
    {"TextLogId",
     R"({"log_id": "7f1c", "words_result": [{"words": "a"}]})",
     Record {"7f1c", 0, {line("a", 0, 0, 0, 0)}}},

    {"EmptyWordsResult", R"({"log_id": 5, "words_result_num": 0, "words_result": []})", std::nullopt},
    {"NoWordsResult", R"({"log_id": 5, "words_result_num": 3})", std::nullopt},
    {"ErrorAnswer", R"({"error_code": 110, "error_msg": "Access token invalid or no longer valid"})", std::nullopt},
    {"WordsResultNull", R"({"words_result": null})", std::nullopt},
    {"WordsResultObject", R"({"words_result": {"0": {"words": "a"}}})", std::nullopt},
    {"WordsResultString", R"({"words_result": "a"})", std::nullopt},
    {"OnlyNonObjectElements", R"({"words_result": [null, [], "a"]})", std::nullopt},
    {"TopLevelArray", R"([{"words_result": [{"words": "a"}]}])", std::nullopt},
    {"TopLevelString", R"("words_result")", std::nullopt},
    {"TopLevelNumber", R"(12)", std::nullopt},
    {"TopLevelNull", R"(null)", std::nullopt},
};

// No expectation demands a null record; otherwise ASSERT_NE returns early, before the snapshot
// would dereference a null pointer.
void expectRecord(const std::shared_ptr<KWOCRRecognitionModel>& model, const std::optional<Record>& expected)
{
    if (!expected) {
        EXPECT_EQ(model, nullptr);
        return;
    }
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(snapshot(*model), *expected);
}

class ReadingRule : public testing::TestWithParam<Case> {};

// The rule on a parsed tree, as the listing's values give it.
TEST_P(ReadingRule, FromParsedAnswer)
{
    const Case& c = GetParam();
    // nlohmann::json::parse accepts scalar top levels such as 12 or null, so those cases do reach
    // fromAnswer and must give nullptr there.
    expectRecord(KWOCRRecognitionModel::fromAnswer(nlohmann::json::parse(c.answer)), c.expected);
}

// The same rule straight from the bytes; a top level that is not an object
// or array is not JSON there at all.
TEST_P(ReadingRule, FromAnswerBytes)
{
    const Case& c = GetParam();
    KWOCRRecognitionReader reader;
    // The outer optional tells whether the bytes were accepted as JSON; the inner pointer tells
    // whether a record came out of them.
    std::optional<std::shared_ptr<KWOCRRecognitionModel>> model = reader.recordFromData(c.answer);
    // Every case answer starts with its top-level value, with no leading white space, so its first
    // byte decides whether that value is an object or an array.
    bool topLevelIsContainer = c.answer[0] == '{' || c.answer[0] == '[';
    // Scalar top levels must be refused as bytes, giving no optional at all, even though the tree
    // path accepted them.
    ASSERT_EQ(model.has_value(), topLevelIsContainer);
    if (model) {
        expectRecord(*model, c.expected);
    }
}

// Each instance is named after its case, so failures and filters read TypicalAnswer and so on
// rather than an index.
INSTANTIATE_TEST_SUITE_P(Answers, ReadingRule, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Reading from bytes must take exactly the texts that the platform's JSON
// reader takes, and read them alike.
struct Text {
    const char* name;
    std::string bytes;
};

void PrintTo(const Text& t, std::ostream* os) { *os << t.name; }

// The test requires only that both readers agree, so no entry states whether it is accepted;
// NulByte is built with an explicit length of 21 so its trailing NUL stays in the string, which a
// plain literal would drop.
const Text texts[] = {
    {"Object", R"({"words_result": [{"words": "a"}]})"},
    {"Array", R"([1, 2])"},
    {"SurroundingWhiteSpace", " \t\r\n{\"words_result\": [{\"words\": \"a\"}]}\n "},
    {"ByteOrderMark", "\xEF\xBB\xBF{\"words_result\": [{\"words\": \"bom\"}]}"},
    {"IntegerBeyond64Bits", R"({"log_id": 18446744073709551616, "words_result": [{"words": "a", "location": {"left": 99999999999999999999}}]})"},
    {"RepeatedNamesLastWins", R"({"words_result": [{"words": "first", "words": "last"}], "words_result": [{"words": "other"}]})"},
    {"EscapedNames", R"({"words\u005fresult": [{"w\u006frds": "\u4f60\u597d", "location": {"left": 3}}]})"},
    {"SurrogatePair", R"({"words_result": [{"words": "\ud83d\ude00"}]})"},
    {"TinyAndNegativeZero", R"({"words_result": [{"location": {"left": 1e-400, "top": -0, "width": -0.0, "height": 5E1}}]})"},
    {"Empty", ""},
    {"OnlyWhiteSpace", "  \n"},
    {"TopLevelString", R"("text")"},
    {"TopLevelNumber", "12"},
    {"TopLevelTrue", "true"},
    {"TopLevelNull", "null"},
    {"CutShort", R"({"words_result": [{"words": "a)"},
    {"TrailingComma", R"({"words_result": [],})"},
    {"TrailingText", R"({"words_result": []} x)"},
    {"TwoValues", R"({} {})"},
    {"SingleQuotes", R"({'words_result': []})"},
    {"Comment", "{\"a\": 1 /* note */}"},
    {"LoneHighSurrogate", R"({"words_result": [{"words": "\ud800"}]})"},
    {"LoneLowSurrogate", R"({"words_result": [{"words": "\udc00"}]})"},
    {"InvalidUtf8", "{\"words_result\": [{\"words\": \"caf\xE9\"}]}"},
    {"ControlCharacterInText", "{\"words_result\": [{\"words\": \"a\x01\"}]}"},
    {"NulByte", std::string("{\"words_result\": []}\0", 21)},
    {"NumberOutOfRange", R"({"words_result": [{"location": {"left": 1e400}}]})"},
    {"LeadingZero", R"({"words_result": [{"location": {"left": 012}}]})"},
    {"BareWord", R"({"words_result": [{"words": nope}]})"},
    {"InfinityWord", R"({"words_result": [{"location": {"left": Infinity}}]})"},
};

class BytesAndTree : public testing::TestWithParam<Text> {};

TEST_P(BytesAndTree, AcceptAndReadAlike)
{
    const std::string& bytes = GetParam().bytes;
    // The kit reader is the reference: whatever it accepts or refuses, recordFromData must accept
    // or refuse as well.
    std::optional<nlohmann::json> tree = kit::JSONSerialization::JSONObjectWithData(bytes);
    KWOCRRecognitionReader reader;
    std::optional<std::shared_ptr<KWOCRRecognitionModel>> fromBytes = reader.recordFromData(bytes);
    ASSERT_EQ(fromBytes.has_value(), tree.has_value());
    if (!tree)
        return;
    std::shared_ptr<KWOCRRecognitionModel> fromTree = KWOCRRecognitionModel::fromAnswer(*tree);
    // Both paths must agree on whether any record exists before their contents are compared.
    ASSERT_EQ(*fromBytes == nullptr, fromTree == nullptr);
    if (fromTree) {
        // Snapshots compare line by line, so repeated names, escapes and number edge cases must
        // resolve the same way on both paths.
        EXPECT_EQ(snapshot(**fromBytes), snapshot(*fromTree));
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, BytesAndTree, testing::ValuesIn(texts),
                         [](const testing::TestParamInfo<Text>& param) { return std::string(param.param.name); });

// One reader serves many answers in a row; nothing of one leaks into the next.
TEST(KWOCRRecognitionReader, ReadsAnswersOneAfterAnother)
{
    // Reusing one reader shows that nothing from a long answer is left over for a short one, and
    // that a cut-short third answer is still refused.
    KWOCRRecognitionReader reader;
    std::string longAnswer = R"({"log_id": 1, "words_result": [)";
    // Two hundred lines, with a comma before every line but the first, make an answer a few
    // kilobytes long.
    for (int i = 0; i < 200; ++i)
        longAnswer += std::string(i ? "," : "") + R"({"words": "line )" + std::to_string(i) + R"("})";
    longAnswer += "]}";
    auto first = reader.recordFromData(longAnswer);
    auto second = reader.recordFromData(R"({"log_id": 2, "words_result": [{"words": "short"}]})");
    auto third = reader.recordFromData("{\"log_id\": 3, \"words_result\": [{\"words\": \"cut");
    // ASSERT stops the test before either result is dereferenced if a read failed or gave no
    // record.
    ASSERT_TRUE(first && *first && second && *second);
    EXPECT_EQ((*first)->words_result().size(), 200u);
    EXPECT_EQ((*first)->words_result()[199]->words(), "line 199");
    EXPECT_EQ((*second)->log_id(), "2");
    ASSERT_EQ((*second)->words_result().size(), 1u);
    EXPECT_EQ((*second)->words_result()[0]->words(), "short");
    // The third text ends inside a string, so it is not JSON and gives no optional.
    EXPECT_FALSE(third.has_value());
}

} // namespace
