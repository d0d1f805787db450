/*
 * Parses each result file's bytes with one simdjson parser reused for every answer and hands the
 * root to ReadingRule::recordFrom through DocumentAccess, which adapts simdjson elements to the
 * rule's Access interface. recordsInStore has KWCachedSandbox deliver each file's content with
 * padding after it, so the content is parsed in place. recordFromData first copies bytes into a
 * reused padded buffer. Text that simdjson refuses falls back to kit::JSONSerialization and
 * KWOCRRecognitionModel::fromAnswer. The parser, buffer and date stamp in Parser are shared by
 * every call on one reader, which is why a reader must stay on one thread.
 */
#include "archive/KWOCRRecognitionReader.h"

#include "archive/KWCachedSandbox.h"
#include "archive/ReadingRule.h"
#include "kit/JSONSerialization.h"

#include <simdjson.h>

#include <cstring>

namespace {

namespace dom = simdjson::dom;
using ReadingRule::Scalar;

// The rule's view of a parsed simdjson document.
struct DocumentAccess {
    using Value = dom::element;

    static bool isObject(const Value& value) { return value.type() == dom::element_type::OBJECT; }
    template <class Body>
    static void forEachMember(const Value& object, Body&& body)
    {
        // A value that is not an object yields no members rather than an error, so the rule reads
        // its members as absent.
        dom::object fields;
        if (object.get_object().get(fields) != simdjson::SUCCESS)
            return;
        for (dom::key_value_pair field : fields)
            body(field.key, field.value);
    }
    static bool isArray(const Value& value) { return value.type() == dom::element_type::ARRAY; }
    // Gives 0 for a non-array, so recordFrom allocates no line block for it.
    static size_t count(const Value& array)
    {
        dom::array elements;
        return array.get_array().get(elements) == simdjson::SUCCESS ? elements.size() : 0;
    }
    template <class Body>
    static void forEachElement(const Value& array, Body&& body)
    {
        dom::array elements;
        if (array.get_array().get(elements) != simdjson::SUCCESS)
            return;
        for (dom::element element : elements)
            body(element);
    }
    // The switch has already checked the type, so each getter matches it and value_unsafe skips
    // the error path; booleans, null, objects and arrays stay Other, which the integer rule reads
    // as 0.
    static Scalar scalar(const Value& value)
    {
        Scalar s;
        switch (value.type()) {
        case dom::element_type::INT64:
            s.kind = Scalar::Kind::Integer;
            s.integer = value.get_int64().value_unsafe();
            break;
        case dom::element_type::UINT64:
            s.kind = Scalar::Kind::Unsigned;
            s.unsignedInteger = value.get_uint64().value_unsafe();
            break;
        case dom::element_type::DOUBLE:
            s.kind = Scalar::Kind::Float;
            s.number = value.get_double().value_unsafe();
            break;
        case dom::element_type::STRING:
            s.kind = Scalar::Kind::Text;
            s.text = value.get_string().value_unsafe();
            break;
        default: break;
        }
        return s;
    }
};

} // namespace

// Per-reader state reused across answers: the parser's internal buffers, the padded copy and the
// once-per-second date text.
struct KWOCRRecognitionReader::Parser {
    dom::parser parser;
    std::vector<char> padded; // for bytes that come without padding
    ReadingRule::DateStamp dates;
};

KWOCRRecognitionReader::KWOCRRecognitionReader()
    : m_parser(std::make_unique<Parser>())
{
}

KWOCRRecognitionReader::~KWOCRRecognitionReader() = default;

KWOCRRecognitionReader::Records KWOCRRecognitionReader::recordsInStore()
{
    Records records;
    // Passing SIMDJSON_PADDING asks for that many readable bytes after each content. A nullopt
    // result is logged as not JSON, while a nullptr (an answer without lines) is dropped silently.
    KWCachedSandbox().enumerateResultFiles(
        [&](const std::string& path, std::string_view content) {
            std::optional<std::shared_ptr<KWOCRRecognitionModel>> record = recordFromPaddedData(content);
            if (!record)
                KWCachedSandbox::logNotJSON(path);
            else if (*record)
                records.push_back(std::move(*record));
        },
        simdjson::SIMDJSON_PADDING);
    return records;
}

std::optional<std::shared_ptr<KWOCRRecognitionModel>> KWOCRRecognitionReader::recordFromData(std::string_view data)
{
    std::vector<char>& padded = m_parser->padded;
    // The buffer only grows and is reused; a 2000-byte answer needs 2000 + SIMDJSON_PADDING bytes.
    if (padded.size() < data.size() + simdjson::SIMDJSON_PADDING)
        padded.resize(data.size() + simdjson::SIMDJSON_PADDING);
    // Skipping empty data keeps a possibly null source pointer out of memcpy.
    if (!data.empty())
        std::memcpy(padded.data(), data.data(), data.size());
    return recordFromPaddedData(std::string_view(padded.data(), data.size()));
}

// `data` is followed by at least SIMDJSON_PADDING readable bytes.
std::optional<std::shared_ptr<KWOCRRecognitionModel>> KWOCRRecognitionReader::recordFromPaddedData(std::string_view data)
{
    dom::element root;
    // With realloc_if_needed false the parser reads the caller's bytes directly and relies on the
    // promised padding instead of copying them.
    if (m_parser->parser.parse(data.data(), data.size(), /*realloc_if_needed=*/false).get(root) == simdjson::SUCCESS) {
        // The default options accept only an object or an array at the top.
        if (root.type() != dom::element_type::OBJECT && root.type() != dom::element_type::ARRAY)
            return std::nullopt;
        return ReadingRule::recordFrom<DocumentAccess>(root, m_parser->dates);
    }
    // The few texts this parser refuses but the platform reader takes (a
    // byte order mark, integers beyond 64 bits) go the slow way.
    std::optional<nlohmann::json> value = kit::JSONSerialization::JSONObjectWithData(data);
    if (!value)
        return std::nullopt;
    return KWOCRRecognitionModel::fromAnswer(*value);
}
