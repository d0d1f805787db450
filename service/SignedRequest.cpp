/*
 * Compares header names byte by byte through std::tolower. std::equal with four iterators also
 * needs equal lengths, so "host" matches "Host" but not "Hosts". The value of the first match is
 * copied out.
 */
#include "service/SignedRequest.h"

#include <algorithm>
#include <cctype>

namespace ocrd {

std::optional<std::string> SignedRequest::header(std::string_view name) const
{
    auto sameName = [name](const std::pair<std::string, std::string>& h) {
        return std::equal(h.first.begin(), h.first.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    auto it = std::find_if(headers.begin(), headers.end(), sameName);
    if (it == headers.end())
        return std::nullopt;
    return it->second;
}

} // namespace ocrd
