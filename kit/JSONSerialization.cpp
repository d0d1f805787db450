/*
 * Parses JSON without exceptions and renders a parsed value as one-line text for logs.
 */
#include "kit/JSONSerialization.h"

namespace kit {

std::optional<nlohmann::json> JSONSerialization::JSONObjectWithData(std::string_view data)
{
    nlohmann::json value = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !(value.is_object() || value.is_array()))
        return std::nullopt;
    return value;
}

std::string JSONSerialization::describe(const std::optional<nlohmann::json>& value)
{
    if (!value)
        return "(null)";
    // Indent -1 gives one line, and the replace handler swaps invalid UTF-8 in strings for a
    // replacement character instead of throwing.
    return value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace kit
