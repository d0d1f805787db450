/*
 * Finds a response header by name, ignoring case, among the fields stored in the order they
 * arrived.
 */
#include "kit/HTTPURLResponse.h"

#include <algorithm>
#include <cctype>

namespace kit {

std::optional<std::string> HTTPURLResponse::valueForHTTPHeaderField(std::string_view name) const
{
    // The four-iterator std::equal rejects names of different lengths, so "content-type" matches
    // "Content-Type" but not "Content-Types".
    auto sameName = [name](const auto& field) {
        return std::equal(field.first.begin(), field.first.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    auto it = std::find_if(m_headers.begin(), m_headers.end(), sameName);
    if (it == m_headers.end())
        return std::nullopt;
    return it->second;
}

} // namespace kit
