/*
 * Implements the test HTTP server. It combines a listening loopback socket, a background thread
 * running serve, and a pipe that the destructor writes to in order to stop that thread. serve
 * accepts one connection at a time and reads a complete request, meaning headers up to the blank
 * line and then Content-Length bytes of body. It records the request under m_mutex, wakes waiters,
 * then answers, holds or closes the connection according to the current Reply. Tests set the reply
 * and read requests from their own thread, which is why those members are guarded.
 */
#include "tests/support/CaptureServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {
namespace {

// Binding to port 0 lets the kernel choose a free port, which getsockname reads back into port. If
// bind fails, the socket is closed before throwing.
int boundLoopbackSocket(int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Loops because send may write only part of the buffer, and retries after EINTR. Any other error,
// or a zero return, gives up silently. MSG_NOSIGNAL makes a closed peer produce an error instead
// of SIGPIPE.
void sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

// Splits the block at each CR LF and skips lines without a colon. The name is kept exactly as
// written; only leading spaces are dropped from the value. So "Host:  a" gives ("Host", "a").
CaptureServer::HeaderFields parseHeaderBlock(const std::string& block)
{
    CaptureServer::HeaderFields headers;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string::npos)
            end = block.size();
        std::string line = block.substr(start, end - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            size_t valueStart = line.find_first_not_of(' ', colon + 1);
            headers.emplace_back(line.substr(0, colon), valueStart == std::string::npos ? "" : line.substr(valueStart));
        }
        start = end + 2;
    }
    return headers;
}

} // namespace

// The socket is bound but never listens, so connecting to port is refused for as long as fd stays
// open.
CaptureServer::RefusingPort::RefusingPort()
{
    fd = boundLoopbackSocket(port);
}

CaptureServer::RefusingPort::~RefusingPort()
{
    ::close(fd);
}

// The thread is started last so that serve only ever sees an open listener and stop pipe.
CaptureServer::CaptureServer()
{
    m_listener = boundLoopbackSocket(m_port);
    if (::listen(m_listener, 16) != 0 || ::pipe2(m_stopPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("listen failed");
    m_thread = std::thread([this] { serve(); });
}

// One byte in the stop pipe wakes serve from any poll. The join must come before the closes so the
// thread never uses a closed descriptor. Connections held for NeverAnswer are closed only here.
CaptureServer::~CaptureServer()
{
    char wake = 1;
    [[maybe_unused]] ssize_t written = ::write(m_stopPipe[1], &wake, 1);
    m_thread.join();
    for (int fd : m_heldConnections)
        ::close(fd);
    ::close(m_listener);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
}

std::string CaptureServer::host() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

void CaptureServer::setReply(Reply reply)
{
    std::lock_guard lock(m_mutex);
    m_reply = std::move(reply);
}

std::vector<CaptureServer::Request> CaptureServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// The predicate form survives spurious wakeups. The result is false if fewer than count requests
// are in when the timeout ends.
bool CaptureServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

// True when fd has data; false on timeout or when the server is stopping.
bool CaptureServer::waitReadable(int fd, std::chrono::milliseconds timeout)
{
    // The stop byte is never read, so once it is written every later poll sees it and this returns
    // false. POLLHUP and POLLERR count as readable so that the following recv reports the close or
    // the error. An hour is 3,600,000 ms, which still fits the int that poll takes.
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    for (;;) {
        int n = ::poll(fds, 2, static_cast<int>(timeout.count()));
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 && !(fds[1].revents & POLLIN) && (fds[0].revents & (POLLIN | POLLHUP | POLLERR));
    }
}

// Waits out a reply's delay but returns true at once if the stop pipe is written.
bool CaptureServer::stopRequestedWithin(std::chrono::milliseconds timeout)
{
    pollfd stop = {m_stopPipe[0], POLLIN, 0};
    for (;;) {
        int n = ::poll(&stop, 1, static_cast<int>(timeout.count()));
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

// Finishes once the headers are complete and raw holds headerEnd + 4 + contentLength bytes. With
// the blank line found at 100 and a Content-Length of 5, it needs 109 bytes. Each wait allows 20
// seconds; a longer silence, end of stream, an error or a stop request makes it return false.
bool CaptureServer::readRequest(int connection, Request& request)
{
    constexpr auto patience = std::chrono::seconds(20);
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    char buffer[65536];
    for (;;) {
        if (headerEnd != std::string::npos && request.raw.size() >= headerEnd + 4 + contentLength)
            break;
        if (!waitReadable(connection, patience))
            return false;
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        request.raw.append(buffer, static_cast<size_t>(n));
        if (headerEnd == std::string::npos) {
            headerEnd = request.raw.find("\r\n\r\n");
            if (headerEnd == std::string::npos)
                continue;
            size_t lineEnd = request.raw.find("\r\n");
            request.requestLine = request.raw.substr(0, lineEnd);
            // Takes everything after the request line up to and including the last header's CR LF.
            // With the request line ending at 14 and the blank line at 40, this is substr(16, 26),
            // covering bytes 16 through 41. With no headers at all, lineEnd equals headerEnd and
            // the block is empty.
            request.headerBlock = request.raw.substr(lineEnd + 2, headerEnd + 2 - (lineEnd + 2));
            request.headers = parseHeaderBlock(request.headerBlock);
            for (const auto& [name, value] : request.headers) {
                std::string lower = name;
                // Names are lowered in ASCII only, so Content-Length matches in any letter case.
                // If the header appears more than once, the last value wins.
                for (char& c : lower)
                    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                if (lower == "content-length")
                    contentLength = std::stoul(value);
            }
        }
    }
    // The body is exactly contentLength bytes. Anything more that the client sent stays only in
    // raw.
    request.body = request.raw.substr(headerEnd + 4, contentLength);
    request.received = Clock::now();
    return true;
}

// Returns when waitReadable fails, which happens on a stop request or after an hour without a
// connection. Failed accepts are retried. Requests that could not be read completely are closed
// without being recorded.
void CaptureServer::serve()
{
    for (;;) {
        if (!waitReadable(m_listener, std::chrono::hours(1)))
            return;
        int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        Request request;
        if (!readRequest(connection, request)) {
            ::close(connection);
            continue;
        }
        // The reply is copied under the lock, so a setReply from the test thread takes effect from
        // the next connection and never in the middle of one.
        Reply reply;
        {
            std::lock_guard lock(m_mutex);
            reply = m_reply;
        }
        // A zero delay skips the wait. If a stop arrives during the delay, this request is still
        // recorded and handled before serve returns.
        bool stopping = reply.delay.count() > 0 && stopRequestedWithin(reply.delay);
        request.answered = Clock::now();
        // Recorded before the client can see any answer, so that a test that
        // has its completion also finds the request here.
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(std::move(request));
        }
        m_changed.notify_all();
        switch (reply.behaviour) {
        case Behaviour::Answer: {
            std::string bytes = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
            for (const auto& [name, value] : reply.headers)
                bytes += name + ": " + value + "\r\n";
            // Content-Length and Connection: close are always added after the scripted headers, so
            // a scripted Content-Length would appear twice.
            bytes += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
            bytes += reply.body;
            sendAll(connection, bytes);
            ::close(connection);
            break;
        }
        case Behaviour::NeverAnswer:
            // Kept open, and never written to, until the destructor closes it.
            m_heldConnections.push_back(connection);
            break;
        case Behaviour::CloseWithoutAnswer:
            ::close(connection);
            break;
        }
        if (stopping)
            return;
    }
}

} // namespace testing_support
