/*
 * Turns an answer's JSON tree into a recognition record and supplies the number and text
 * conversions the reading rule uses. TreeAccess is the adapter through which
 * ReadingRule::recordFrom walks the nlohmann tree, reducing each leaf to a Scalar. integerValue
 * and logIdText then turn those scalars into 32-bit box values and log id text, with every
 * out-of-range number clamped rather than wrapped.
 */
#include "archive/KWOCRRecognitionModel.h"

#include "archive/ReadingRule.h"
#include "kit/DateFormatter.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

using json = nlohmann::json;
using ReadingRule::Scalar;

constexpr int64_t int32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t int32Max = std::numeric_limits<int32_t>::max();

// For example, 5000000000 becomes 2147483647 and -5000000000 becomes -2147483648.
int32_t clampToInt32(int64_t value)
{
    return static_cast<int32_t>(value < int32Min ? int32Min : value > int32Max ? int32Max : value);
}

// NaN gives 0 and fractions truncate toward zero: -3.7 gives -3, and 1e12 gives 2147483647.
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

// Reads like atoi with clamping: leading white space, one optional sign, then digits up to the
// first other character; "  -42px" gives -42 and "px" gives 0.
int32_t integerOfText(std::string_view text)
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
    // Capped just past 2^31, the magnitude never overflows int64; "-2147483648" lands exactly on
    // the minimum, and longer digit runs clamp.
    return clampToInt32(negative ? -magnitude : magnitude);
}

// The rule's view of an nlohmann tree.
struct TreeAccess {
    using Value = const json*;

    static bool isObject(Value value) { return value->is_object(); }
    template <class Body>
    static void forEachMember(Value object, Body&& body)
    {
        // get_ref throws unless the value is an object, so isObject must be checked first.
        for (const auto& [name, value] : object->get_ref<const json::object_t&>())
            body(std::string_view(name), &value);
    }
    static bool isArray(Value value) { return value->is_array(); }
    static size_t count(Value array) { return array->size(); }
    template <class Body>
    static void forEachElement(Value array, Body&& body)
    {
        for (const json& element : *array)
            body(&element);
    }
    // Booleans, nulls, objects and arrays fall to the default case and keep a default-built
    // Scalar.
    static Scalar scalar(Value value)
    {
        Scalar s;
        switch (value->type()) {
        case json::value_t::number_integer:
            s.kind = Scalar::Kind::Integer;
            s.integer = value->get<int64_t>();
            break;
        case json::value_t::number_unsigned:
            s.kind = Scalar::Kind::Unsigned;
            s.unsignedInteger = value->get<uint64_t>();
            break;
        case json::value_t::number_float:
            s.kind = Scalar::Kind::Float;
            s.number = value->get<double>();
            break;
        case json::value_t::string:
            s.kind = Scalar::Kind::Text;
            s.text = value->get_ref<const std::string&>();
            break;
        default: break;
        }
        return s;
    }
};

} // namespace

namespace ReadingRule {

int32_t integerValue(const std::optional<Scalar>& value)
{
    if (!value)
        return 0;
    switch (value->kind) {
    case Scalar::Kind::Integer: return clampToInt32(value->integer);
    case Scalar::Kind::Unsigned:
        // Unsigned values above 2147483647 saturate at the maximum; they can never be negative.
        return value->unsignedInteger > static_cast<uint64_t>(int32Max) ? static_cast<int32_t>(int32Max)
                                                                         : static_cast<int32_t>(value->unsignedInteger);
    case Scalar::Kind::Float: return integerOfFloat(value->number);
    case Scalar::Kind::Text: return integerOfText(value->text);
    case Scalar::Kind::Other: break;
    }
    return 0;
}

std::string logIdText(const std::optional<Scalar>& value)
{
    if (!value)
        return {};
    switch (value->kind) {
    case Scalar::Kind::Text: return std::string(value->text);
    case Scalar::Kind::Unsigned: return std::to_string(value->unsignedInteger);
    case Scalar::Kind::Integer: return std::to_string(value->integer);
    // Floats go through json's dump, which gives the number's JSON text, such as "1.5".
    case Scalar::Kind::Float: return json(value->number).dump();
    case Scalar::Kind::Other: break;
    }
    return {};
}

} // namespace ReadingRule

// A new record is stamped with the current local time in datePattern's format.
KWOCRRecognitionModel::KWOCRRecognitionModel()
    : m_date(kit::formatDate(kit::Clock::now(), datePattern, kit::TimeZone::Local))
{
}

KWOCRRecognitionModel::KWOCRRecognitionModel(std::string date)
    : m_date(std::move(date))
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

std::shared_ptr<KWOCRRecognitionModel> KWOCRRecognitionModel::fromAnswer(const nlohmann::json& answer)
{
    ReadingRule::DateStamp dates;
    // Each call makes its own DateStamp for the rule, so calls share no date state.
    return ReadingRule::recordFrom<TreeAccess>(&answer, dates);
}
