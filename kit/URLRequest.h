#pragma once

#include "kit/URL.h"

#include <string>
#include <utility>
#include <vector>

namespace kit {

// One HTTP request as the session sends it: the headers go out exactly as
// listed, in this order, each once.
class URLRequest {
public:
    using HeaderFields = std::vector<std::pair<std::string, std::string>>;

    explicit URLRequest(URL url)
        : m_url(std::move(url))
    {
    }

    const URL& url() const { return m_url; }

    const std::string& HTTPMethod() const { return m_method; }
    void setHTTPMethod(std::string method) { m_method = std::move(method); }

    const HeaderFields& allHTTPHeaderFields() const { return m_headers; }
    // Appends a header; the name is kept as given.
    void addValue(std::string value, std::string forHTTPHeaderField)
    {
        m_headers.emplace_back(std::move(forHTTPHeaderField), std::move(value));
    }

    const std::string& HTTPBody() const { return m_body; }
    // Takes the bytes over; a large body is moved, never copied.
    void setHTTPBody(std::string body) { m_body = std::move(body); }

private:
    URL m_url;
    std::string m_method = "GET";
    HeaderFields m_headers;
    std::string m_body;
};

} // namespace kit
