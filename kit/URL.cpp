/*
 * Parses an absolute http or https URL into scheme, host, optional port, path and query, and keeps
 * the full text as given. Any other scheme, an empty host, a host containing '@' or a bad port
 * gives nullopt.
 */
#include "kit/URL.h"

namespace kit {

std::optional<URL> URL::fromString(std::string_view text)
{
    URL url;
    url.m_text = std::string(text);
    size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::nullopt;
    url.m_scheme = std::string(text.substr(0, schemeEnd));
    if (url.m_scheme != "http" && url.m_scheme != "https")
        return std::nullopt;
    std::string_view rest = text.substr(schemeEnd + 3);
    size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view {} : rest.substr(authorityEnd);

    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // The stored host loses its brackets, so "[::1]:80" gives host "::1" and port text "80".
        url.m_host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            portText = after.substr(1);
        }
    } else {
        size_t colon = authority.rfind(':');
        url.m_host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos)
            portText = authority.substr(colon + 1);
    }
    if (url.m_host.empty() || url.m_host.find('@') != std::string::npos)
        return std::nullopt;
    if (!portText.empty()) {
        int port = 0;
        for (char c : portText) {
            // The bound is checked before each new digit is added, so a long run of digits stops
            // once the value passes 65535, and the int stays below 655360.
            if (c < '0' || c > '9' || port > 65535)
                return std::nullopt;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535)
            return std::nullopt;
        url.m_port = port;
    }

    // The fragment is cut off before the query is split, so the tail "?q=1#f" gives path "/" and
    // query "q=1".
    size_t fragment = tail.find('#');
    tail = tail.substr(0, fragment);
    size_t question = tail.find('?');
    url.m_path = std::string(tail.substr(0, question));
    if (url.m_path.empty())
        url.m_path = "/";
    if (question != std::string_view::npos)
        url.m_query = std::string(tail.substr(question + 1));
    return url;
}

} // namespace kit
