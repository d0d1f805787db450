#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

// A small HTTP/1.1 server on 127.0.0.1 at a port the system picks, for
// checking requests byte for byte. One thread serves one connection at a
// time; each connection carries one request, gets the scripted reply and is
// closed.
class CaptureServer {
public:
    using Clock = std::chrono::system_clock;
    using HeaderFields = std::vector<std::pair<std::string, std::string>>;

    enum class Behaviour {
        Answer,             // send the reply, then close
        NeverAnswer,        // read the request and keep the connection open, silent, until the server stops
        CloseWithoutAnswer, // read the request and close at once
    };

    struct Reply {
        int status = 200;
        std::string reason = "OK";
        HeaderFields headers = {{"Content-Type", "application/json;charset=UTF-8"}};
        std::string body;
        std::chrono::milliseconds delay {0}; // before the reply is sent
        Behaviour behaviour = Behaviour::Answer;
    };

    struct Request {
        std::string raw;         // every byte received, as received
        std::string requestLine; // without CR LF
        std::string headerBlock; // the header lines, each ending in CR LF, without the blank line
        HeaderFields headers;    // parsed from headerBlock, in order
        std::string body;
        Clock::time_point received; // when the whole request was in
        Clock::time_point answered; // just before the reply was sent (or the connection closed or held)
    };

    CaptureServer();
    ~CaptureServer();
    CaptureServer(const CaptureServer&) = delete;
    CaptureServer& operator=(const CaptureServer&) = delete;

    // A port bound on 127.0.0.1 but not listening: connections to it are refused.
    struct RefusingPort {
        RefusingPort();
        ~RefusingPort();
        RefusingPort(const RefusingPort&) = delete;
        RefusingPort& operator=(const RefusingPort&) = delete;
        int port = 0;
        int fd = -1;
    };

    int port() const { return m_port; }
    // "127.0.0.1:<port>"
    std::string host() const;

    // The reply for every later connection.
    void setReply(Reply reply);

    std::vector<Request> requests() const;
    // Waits until that many requests have been read completely.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    void serve();
    bool readRequest(int connection, Request& request);
    bool waitReadable(int fd, std::chrono::milliseconds timeout);
    bool stopRequestedWithin(std::chrono::milliseconds timeout);

    int m_listener = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_port = 0;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Reply m_reply;
    std::vector<Request> m_requests;
    std::vector<int> m_heldConnections; // server thread only
};

} // namespace testing_support
