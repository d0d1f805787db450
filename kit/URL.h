#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// An absolute http or https URL, split into its parts. Only what requests
// need: scheme, host (without brackets for IPv6), port, path and query.
class URL {
public:
    // nullopt for text that is not an absolute http(s) URL with a host.
    static std::optional<URL> fromString(std::string_view text);

    const std::string& absoluteString() const { return m_text; }
    const std::string& scheme() const { return m_scheme; }
    const std::string& host() const { return m_host; }
    std::optional<int> port() const { return m_port; }
    // "/" when the URL has no path.
    const std::string& path() const { return m_path; }
    const std::string& query() const { return m_query; }

private:
    std::string m_text;
    std::string m_scheme;
    std::string m_host;
    std::optional<int> m_port;
    std::string m_path;
    std::string m_query;
};

} // namespace kit
