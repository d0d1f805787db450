#pragma once

// One HTTP exchange on a fresh loopback connection with bytes written as
// given, for requests that an HTTP client library would not send as they are.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace service_testing {

// Whether the bytes hold a whole response with a Content-Length.
inline bool isCompleteResponse(const std::string& response)
{
    const size_t headersEnd = response.find("\r\n\r\n");
    const size_t length = response.find("Content-Length: ");
    if (headersEnd == std::string::npos || length == std::string::npos || length > headersEnd)
        return false;
    return response.size() >= headersEnd + 4 + std::stoul(response.substr(length + 16));
}

// A loopback connection on which bytes are written as given and answers
// read one at a time; a silent peer ends a wait after 60 s.
class RawConnection {
public:
    explicit RawConnection(int port)
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval timeout {60, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Writes the bytes in one call.
    bool send(const std::string& bytes)
    {
        return m_connected && ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // The next complete response, or what came before the peer closed.
    std::string readResponse()
    {
        char buffer[4096];
        for (ssize_t n; m_connected && !isCompleteResponse(m_pending) && (n = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0;)
            m_pending.append(buffer, static_cast<size_t>(n));
        const size_t headersEnd = m_pending.find("\r\n\r\n");
        size_t end = m_pending.size();
        if (isCompleteResponse(m_pending)) {
            const size_t length = m_pending.find("Content-Length: ");
            end = headersEnd + 4 + std::stoul(m_pending.substr(length + 16));
        }
        std::string response = m_pending.substr(0, end);
        m_pending.erase(0, end);
        return response;
    }

private:
    int m_fd;
    bool m_connected = false;
    std::string m_pending;
};

// Writes the request in one call on a fresh connection and reads one
// response (empty when the connection failed).
inline std::string exchangeRaw(int port, const std::string& request)
{
    RawConnection connection(port);
    return connection.send(request) ? connection.readResponse() : std::string();
}

struct RawResponse {
    int status = 0;
    std::string contentType;
    std::string body;
};

// The status, content type and body of a complete response; status 0 when
// the bytes are not one.
inline RawResponse parseRawResponse(const std::string& response)
{
    RawResponse parsed;
    const size_t headersEnd = response.find("\r\n\r\n");
    if (response.rfind("HTTP/1.1 ", 0) != 0 || headersEnd == std::string::npos || !isCompleteResponse(response))
        return parsed;
    parsed.status = std::stoi(response.substr(9, 3));
    const size_t type = response.find("Content-Type: ");
    if (type != std::string::npos && type < headersEnd)
        parsed.contentType = response.substr(type + 14, response.find("\r\n", type) - type - 14);
    parsed.body = response.substr(headersEnd + 4);
    return parsed;
}

} // namespace service_testing
