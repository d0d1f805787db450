#pragma once

#include "kit/URL.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// The final response's status line and headers (interim 1xx responses are
// not kept).
class HTTPURLResponse {
public:
    using HeaderFields = std::vector<std::pair<std::string, std::string>>;

    HTTPURLResponse(URL url, long statusCode, HeaderFields headers)
        : m_url(std::move(url))
        , m_statusCode(statusCode)
        , m_headers(std::move(headers))
    {
    }

    const URL& url() const { return m_url; }
    long statusCode() const { return m_statusCode; }
    // In the order received, names as the server wrote them.
    const HeaderFields& allHeaderFields() const { return m_headers; }
    // The first header of that name, compared without regard to case.
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const;

private:
    URL m_url;
    long m_statusCode;
    HeaderFields m_headers;
};

} // namespace kit
