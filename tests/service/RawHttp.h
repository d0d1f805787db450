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

// Writes the request in one call and reads one response (empty when the
// connection failed); a silent peer ends the wait after 60 s.
inline std::string exchangeRaw(int port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return {};
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout {60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t n; !isCompleteResponse(response) && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            response.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return response;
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
