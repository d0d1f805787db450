#pragma once

#include "archive/KWOCRRecognitionModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The reading rule, written once over any parsed form of an answer. An Access
// type gives the rule its view of the values:
//
//   using Value = ...;                                     // cheap to copy
//   static bool isObject(const Value&);
//   static std::optional<Value> member(const Value&, std::string_view name);
//                                           // the last member of that name
//   static bool isArray(const Value&);
//   static size_t count(const Value& array);
//   template <class Body> static void forEachElement(const Value& array, Body&&);
//   static ReadingRule::Scalar scalar(const Value&);
namespace ReadingRule {

// A value as the rule reads numbers and text from it.
struct Scalar {
    enum class Kind { Other, Integer, Unsigned, Float, Text };
    Kind kind = Kind::Other;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double number = 0;
    std::string_view text;
};

// Numbers give their integer part, truncated towards zero; text gives the
// decimal integer it begins with after leading white space (optional sign),
// else 0; anything else (and an absent member) gives 0. Values beyond 32 bits
// are clamped.
int32_t integerValue(const std::optional<Scalar>& value);

// Text as it is; a number as its decimal digits (all of them for integers);
// anything else as no text.
std::string logIdText(const std::optional<Scalar>& value);

template <class Access>
std::optional<Scalar> scalarOf(const std::optional<typename Access::Value>& value)
{
    if (!value)
        return std::nullopt;
    return Access::scalar(*value);
}

template <class Access>
void readLine(const typename Access::Value& element, KWOCRRecognitionLocationModel& line)
{
    if (auto words = Access::member(element, "words")) {
        Scalar text = Access::scalar(*words);
        if (text.kind == Scalar::Kind::Text)
            line.setWords(std::string(text.text));
    }
    if (auto location = Access::member(element, "location"); location && Access::isObject(*location)) {
        line.setHeight(integerValue(scalarOf<Access>(Access::member(*location, "height"))));
        line.setLeft(integerValue(scalarOf<Access>(Access::member(*location, "left"))));
        line.setTop(integerValue(scalarOf<Access>(Access::member(*location, "top"))));
        line.setWidth(integerValue(scalarOf<Access>(Access::member(*location, "width"))));
    }
}

// A record for an answer with at least one line, else nullptr. Values of
// unexpected kinds read as absent; elements of "words_result" that are not
// objects are not lines.
template <class Access>
std::shared_ptr<KWOCRRecognitionModel> recordFrom(const typename Access::Value& answer)
{
    if (!Access::isObject(answer))
        return nullptr;
    auto lines = Access::member(answer, "words_result");
    if (!lines || !Access::isArray(*lines))
        return nullptr;

    // All line records of an answer share one allocation; each line's
    // pointer keeps the whole block alive.
    size_t count = Access::count(*lines);
    auto block = std::make_shared<KWOCRRecognitionLocationModel[]>(count);
    KWOCRRecognitionModel::Lines list;
    list.reserve(count);
    Access::forEachElement(*lines, [&](const typename Access::Value& element) {
        if (!Access::isObject(element) || list.size() == count)
            return;
        KWOCRRecognitionLocationModel& line = block[list.size()];
        readLine<Access>(element, line);
        list.emplace_back(block, &line);
    });
    if (list.empty())
        return nullptr;

    auto record = std::make_shared<KWOCRRecognitionModel>();
    record->setLog_id(logIdText(scalarOf<Access>(Access::member(answer, "log_id"))));
    record->setWords_result_num(integerValue(scalarOf<Access>(Access::member(answer, "words_result_num"))));
    record->setWords_result(std::move(list));
    return record;
}

} // namespace ReadingRule
