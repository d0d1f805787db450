#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ocrd {

// The parts of an HTTP request that its signature covers, as received.
struct SignedRequest {
    std::string method;
    std::string path;                                          // decoded
    std::vector<std::pair<std::string, std::string>> query;    // decoded, in order
    std::vector<std::pair<std::string, std::string>> headers;  // names in any case, values as sent

    // The value of the first header with this name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
};

} // namespace ocrd
