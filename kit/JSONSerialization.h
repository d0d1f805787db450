#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace kit {

// The JSON reader with the platform's default reading options: the text must
// be valid JSON in UTF-8 and its top-level value an object or an array.
// Anything else (a bare string, number, true, false or null, broken or empty
// text) gives nullopt.
struct JSONSerialization {
    static std::optional<nlohmann::json> JSONObjectWithData(std::string_view data);

    // The value's description for log lines; "(null)" for none.
    static std::string describe(const std::optional<nlohmann::json>& value);
};

} // namespace kit
