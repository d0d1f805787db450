/*
 * Parses a form-encoded body into an ordered list of decoded name-value pairs, keeping duplicates,
 * and looks values up by name. Names and values both go through percentDecode, with "+" read as a
 * space. One broken escape anywhere rejects the whole body.
 */
#include "service/FormBody.h"

namespace ocrd {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> FormBody::percentDecode(std::string_view text, bool plusAsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Fewer than two characters after the "%" make a broken escape, so "a%4" fails.
            if (text.size() - i < 3)
                return std::nullopt;
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // Two hex digits give one byte. For example, "%2B" becomes "+", which is kept as it is
            // and not read as a space.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && plusAsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<FormBody> FormBody::parse(std::string_view body)
{
    FormBody form;
    size_t start = 0;
    // Using <= lets an empty tail after a final "&" be visited and skipped. For example, "a=1&&b"
    // gives a=1 and b with an empty value.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        std::string_view field = body.substr(start, end - start);
        if (!field.empty()) {
            size_t equals = field.find('=');
            std::string_view name = field.substr(0, equals);
            std::string_view value = equals == std::string_view::npos ? std::string_view {} : field.substr(equals + 1);
            auto decodedName = percentDecode(name, true);
            auto decodedValue = percentDecode(value, true);
            if (!decodedName || !decodedValue)
                return std::nullopt;
            form.m_fields.emplace_back(std::move(*decodedName), std::move(*decodedValue));
        }
        start = end + 1;
    }
    return form;
}

std::optional<std::string_view> FormBody::value(std::string_view name) const
{
    // This is a linear scan, so the first of any repeated names wins.
    for (const auto& [fieldName, fieldValue] : m_fields)
        if (fieldName == name)
            return fieldValue;
    return std::nullopt;
}

} // namespace ocrd
