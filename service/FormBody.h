#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ocrd {

// An application/x-www-form-urlencoded body: "name=value" pairs joined by
// "&", each part percent-encoded with "+" standing for a space.
class FormBody {
public:
    // nullopt when a "%" is not followed by two hexadecimal digits.
    static std::optional<FormBody> parse(std::string_view body);

    // "+" as a space when plusAsSpace; nullopt on a broken "%" escape.
    static std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace);

    // The value of the first field with this name.
    std::optional<std::string_view> value(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

} // namespace ocrd
