// The service's reading of a request body: the form fields with their
// percent-decoding, then the strict Base64 text of the "image" field.
// Checked against a plain reading of the form written here, and Base64
// against its encoder in both directions.

#include "fuzz/FuzzCheck.h"
#include "kit/Base64.h"
#include "service/FormBody.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The form's fields as this harness reads them, or nullopt for a broken escape.
std::optional<std::vector<std::pair<std::string, std::string>>> expectedFields(std::string_view body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    std::string name, value;
    std::string* part = &name;
    bool inField = false;
    for (size_t i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == '&') {
            if (inField)
                fields.emplace_back(std::move(name), std::move(value));
            name.clear();
            value.clear();
            part = &name;
            inField = false;
            continue;
        }
        inField = true;
        char c = body[i];
        if (c == '=' && part == &name) {
            part = &value;
        } else if (c == '+') {
            *part += ' ';
        } else if (c == '%') {
            if (i + 2 >= body.size() || hexDigit(body[i + 1]) < 0 || hexDigit(body[i + 2]) < 0)
                return std::nullopt;
            *part += static_cast<char>(hexDigit(body[i + 1]) * 16 + hexDigit(body[i + 2]));
            i += 2;
        } else {
            *part += c;
        }
    }
    return fields;
}

void checkBase64(std::string_view text)
{
    const std::optional<std::string> bytes = kit::base64DecodeStrict(text);
    // Strict decoding takes only the one canonical text of some bytes.
    if (bytes)
        FUZZ_CHECK(kit::base64Encode(*bytes) == text);
    // Any bytes encoded read back as themselves; with line breaks only when
    // there are none.
    const std::string encoded = kit::base64Encode(text);
    FUZZ_CHECK(encoded.size() == (text.size() + 2) / 3 * 4);
    const std::optional<std::string> decoded = kit::base64DecodeStrict(encoded);
    FUZZ_CHECK(decoded && *decoded == text);
    const std::string wrapped = kit::base64Encode(text, kit::Base64Lines::Every64WithCRLF);
    FUZZ_CHECK(kit::base64DecodeStrict(wrapped).has_value() == (encoded.size() <= 64));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    const std::optional<ocrd::FormBody> form = ocrd::FormBody::parse(body);
    const auto expected = expectedFields(body);
    FUZZ_CHECK(form.has_value() == expected.has_value());
    // A body is refused exactly when decoding it whole fails: "&" and "="
    // are not hexadecimal digits, so splitting never changes an escape.
    FUZZ_CHECK(form.has_value() == ocrd::FormBody::percentDecode(body, true).has_value());
    FUZZ_CHECK(ocrd::FormBody::percentDecode(body, true).has_value()
               == ocrd::FormBody::percentDecode(body, false).has_value());
    if (!form) {
        checkBase64(body);
        return 0;
    }

    // Each name gives the value of its first field.
    for (size_t i = 0; i < expected->size(); ++i) {
        const auto& [name, value] = (*expected)[i];
        bool first = true;
        for (size_t k = 0; k < i; ++k)
            first = first && (*expected)[k].first != name;
        if (!first)
            continue;
        const std::optional<std::string_view> found = form->value(name);
        FUZZ_CHECK(found && *found == value);
    }

    const std::optional<std::string_view> image = form->value("image");
    checkBase64(image ? *image : body);
    return 0;
}
