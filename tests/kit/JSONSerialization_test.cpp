/*
 * Feeds a table of texts through kit::JSONSerialization::JSONObjectWithData with its default
 * reading options and checks which ones yield a value. Only a complete top-level object or array
 * of well-formed UTF-8 JSON is accepted. Bare scalars, empty text, an HTML error page, truncated
 * input, trailing garbage and invalid UTF-8 inside a string are all refused. describe is checked
 * to print a placeholder for no value and compact JSON text for a parsed one.
 */
#include "kit/JSONSerialization.h"

#include <gtest/gtest.h>

namespace {

struct JsonCase {
    const char* name;
    std::string text;
    bool accepted;
};

const JsonCase jsonCases[] = {
    {"object", R"({"a":1})", true},
    {"array", R"([1,2])", true},
    {"object_with_whitespace", " \n{ \"a\" : [ ] }\n", true},
    {"bare_string", R"("text")", false},
    {"bare_number", "42", false},
    {"bare_true", "true", false},
    {"bare_null", "null", false},
    {"empty", "", false},
    {"html", "<html><body>502 Bad Gateway</body></html>", false},
    {"cut_short", R"({"log_id": 1, "words_result": [)", false},
    {"trailing_garbage", R"({"a":1} x)", false},
    {"invalid_utf8_in_string", std::string("{\"a\":\"\xff\"}"), false},
    {"utf8_chinese", "{\"words\":\"你好\"}", true},
};

class DefaultReadingOptions : public testing::TestWithParam<JsonCase> {};

TEST_P(DefaultReadingOptions, AcceptsOnlyObjectsAndArraysOfValidJson)
{
    const JsonCase& c = GetParam();
    auto value = kit::JSONSerialization::JSONObjectWithData(c.text);
    EXPECT_EQ(value.has_value(), c.accepted);
}

// The lambda turns each case's name field into the test name, so a failing text shows by name
// instead of by index.
INSTANTIATE_TEST_SUITE_P(Texts, DefaultReadingOptions, testing::ValuesIn(jsonCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(JsonDescribe, NoneHasAPlaceholder)
{
    EXPECT_EQ(kit::JSONSerialization::describe(std::nullopt), "(null)");
    EXPECT_EQ(kit::JSONSerialization::describe(nlohmann::json::parse(R"({"a":[1]})")), R"({"a":[1]})");
}

} // namespace
