#include "archive/KWOCRRecognitionModel.h"

#include "kit/DateFormatter.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

using json = nlohmann::json;

constexpr int64_t int32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t int32Max = std::numeric_limits<int32_t>::max();

int32_t clampToInt32(int64_t value)
{
    return static_cast<int32_t>(value < int32Min ? int32Min : value > int32Max ? int32Max : value);
}

int32_t integerOfFloat(double value)
{
    if (std::isnan(value))
        return 0;
    double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(int32Min))
        return static_cast<int32_t>(int32Min);
    if (truncated >= static_cast<double>(int32Max))
        return static_cast<int32_t>(int32Max);
    return static_cast<int32_t>(truncated);
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int32_t integerOfText(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Past 2^31 the value is clamped anyway; stop growing it there.
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (magnitude <= int32Max + 1)
            magnitude = magnitude * 10 + (text[i] - '0');
    return clampToInt32(negative ? -magnitude : magnitude);
}

// The member of an object, or nullptr when it is absent.
const json* member(const json& object, std::string_view name)
{
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// The log identifier as text; a number keeps all its digits.
std::string logIdText(const json* value)
{
    if (!value)
        return {};
    switch (value->type()) {
    case json::value_t::string: return value->get_ref<const std::string&>();
    case json::value_t::number_unsigned: return std::to_string(value->get<uint64_t>());
    case json::value_t::number_integer: return std::to_string(value->get<int64_t>());
    case json::value_t::number_float: return value->dump();
    default: return {};
    }
}

std::shared_ptr<KWOCRRecognitionLocationModel> lineFrom(const json& element)
{
    auto line = std::make_shared<KWOCRRecognitionLocationModel>();
    if (const json* words = member(element, "words"); words && words->is_string())
        line->setWords(words->get_ref<const std::string&>());
    if (const json* location = member(element, "location"); location && location->is_object()) {
        line->setHeight(KWOCRRecognitionModel::integerValue(member(*location, "height")));
        line->setLeft(KWOCRRecognitionModel::integerValue(member(*location, "left")));
        line->setTop(KWOCRRecognitionModel::integerValue(member(*location, "top")));
        line->setWidth(KWOCRRecognitionModel::integerValue(member(*location, "width")));
    }
    return line;
}

} // namespace

KWOCRRecognitionModel::KWOCRRecognitionModel()
    : m_date(kit::formatDate(kit::Clock::now(), "yyyy-MM-dd_HH-mm-ss", kit::TimeZone::Local))
{
}

void KWOCRRecognitionModel::setDate(std::string date)
{
    m_date = std::move(date);
}

void KWOCRRecognitionModel::setLog_id(std::string logId)
{
    m_log_id = std::move(logId);
}

void KWOCRRecognitionModel::setWords_result(Lines lines)
{
    m_words_result = std::move(lines);
}

int32_t KWOCRRecognitionModel::integerValue(const nlohmann::json* value)
{
    if (!value)
        return 0;
    switch (value->type()) {
    case json::value_t::number_integer: return clampToInt32(value->get<int64_t>());
    case json::value_t::number_unsigned: {
        uint64_t n = value->get<uint64_t>();
        return n > static_cast<uint64_t>(int32Max) ? static_cast<int32_t>(int32Max) : static_cast<int32_t>(n);
    }
    case json::value_t::number_float: return integerOfFloat(value->get<double>());
    case json::value_t::string: return integerOfText(value->get_ref<const std::string&>());
    default: return 0;
    }
}

std::shared_ptr<KWOCRRecognitionModel> KWOCRRecognitionModel::fromAnswer(const nlohmann::json& answer)
{
    if (!answer.is_object())
        return nullptr;
    const json* lines = member(answer, "words_result");
    if (!lines || !lines->is_array())
        return nullptr;

    Lines list;
    list.reserve(lines->size());
    for (const json& element : *lines)
        if (element.is_object())
            list.push_back(lineFrom(element));
    if (list.empty())
        return nullptr;

    auto record = std::make_shared<KWOCRRecognitionModel>();
    record->setLog_id(logIdText(member(answer, "log_id")));
    record->setWords_result_num(integerValue(member(answer, "words_result_num")));
    record->setWords_result(std::move(list));
    return record;
}
