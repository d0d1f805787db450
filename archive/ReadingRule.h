#pragma once

#include "archive/KWOCRRecognitionModel.h"

#include "kit/DateFormatter.h"

#include <chrono>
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
//   template <class Body> static void forEachMember(const Value& object, Body&&);
//                                    // body(std::string_view name, const Value&)
//   static bool isArray(const Value&);
//   static size_t count(const Value& array);
//   template <class Body> static void forEachElement(const Value& array, Body&&);
//   static ReadingRule::Scalar scalar(const Value&);
//
// Members are read in one pass over each object; where a name repeats, the
// last member counts, as in the tree that kit::JSONSerialization builds.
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

// The creation stamp of records made in one pass: formatted once per second
// rather than once per record.
class DateStamp {
public:
    const std::string& now()
    {
        kit::Clock::time_point moment = kit::Clock::now();
        auto second = std::chrono::floor<std::chrono::seconds>(moment);
        if (second != m_second || m_text.empty()) {
            m_second = second;
            m_text = kit::formatDate(moment, KWOCRRecognitionModel::datePattern, kit::TimeZone::Local);
        }
        return m_text;
    }

private:
    std::chrono::time_point<kit::Clock, std::chrono::seconds> m_second {};
    std::string m_text;
};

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
    using Value = typename Access::Value;
    std::optional<Value> words, location;
    Access::forEachMember(element, [&](std::string_view name, const Value& value) {
        if (name == "words")
            words = value;
        else if (name == "location")
            location = value;
    });
    if (words) {
        Scalar text = Access::scalar(*words);
        if (text.kind == Scalar::Kind::Text)
            line.setWords(std::string(text.text));
    }
    if (!location || !Access::isObject(*location))
        return;
    std::optional<Value> height, left, top, width;
    Access::forEachMember(*location, [&](std::string_view name, const Value& value) {
        if (name == "height")
            height = value;
        else if (name == "left")
            left = value;
        else if (name == "top")
            top = value;
        else if (name == "width")
            width = value;
    });
    line.setHeight(integerValue(scalarOf<Access>(height)));
    line.setLeft(integerValue(scalarOf<Access>(left)));
    line.setTop(integerValue(scalarOf<Access>(top)));
    line.setWidth(integerValue(scalarOf<Access>(width)));
}

// A record for an answer with at least one line, else nullptr. Values of
// unexpected kinds read as absent; elements of "words_result" that are not
// objects are not lines.
template <class Access>
std::shared_ptr<KWOCRRecognitionModel> recordFrom(const typename Access::Value& answer, DateStamp& dates)
{
    using Value = typename Access::Value;
    if (!Access::isObject(answer))
        return nullptr;
    std::optional<Value> logId, count, lines;
    Access::forEachMember(answer, [&](std::string_view name, const Value& value) {
        if (name == "words_result")
            lines = value;
        else if (name == "log_id")
            logId = value;
        else if (name == "words_result_num")
            count = value;
    });
    if (!lines || !Access::isArray(*lines))
        return nullptr;

    // All line records of an answer share one allocation; each line's
    // pointer keeps the whole block alive.
    size_t elements = Access::count(*lines);
    auto block = std::make_shared<KWOCRRecognitionLocationModel[]>(elements);
    KWOCRRecognitionModel::Lines list;
    list.reserve(elements);
    Access::forEachElement(*lines, [&](const Value& element) {
        if (!Access::isObject(element) || list.size() == elements)
            return;
        KWOCRRecognitionLocationModel& line = block[list.size()];
        readLine<Access>(element, line);
        list.emplace_back(block, &line);
    });
    if (list.empty())
        return nullptr;

    auto record = std::make_shared<KWOCRRecognitionModel>(dates.now());
    record->setLog_id(logIdText(scalarOf<Access>(logId)));
    record->setWords_result_num(integerValue(scalarOf<Access>(count)));
    record->setWords_result(std::move(list));
    return record;
}

} // namespace ReadingRule
