#pragma once

#include "kit/Error.h"
#include "service/RecognitionHandler.h"

#include <atomic>
#include <memory>
#include <string>
#include <variant>

namespace httplib {
class Server;
}

namespace ocrd {

// The HTTP side of the service: POST /api/v1/ocr/general goes to the
// recognition handler; every other answer, also those of the HTTP layer
// itself (404, 405, 413, …), is a JSON error object.
class OcrServer {
public:
    struct Options {
        size_t maxBodyBytes = 32u << 20;
        // Connection threads; keep more than engines plus queue, so that a
        // full queue is still answered (503) at once.
        size_t connectionThreads = 16;
        // Refuse (401) a request whose "Host" is not a loopback name: for a
        // service that listens on loopback only.
        bool loopbackHostsOnly = false;
    };

    static constexpr const char* path = "/api/v1/ocr/general";

    OcrServer(RecognitionHandler& handler, Options options);
    ~OcrServer();
    OcrServer(const OcrServer&) = delete;
    OcrServer& operator=(const OcrServer&) = delete;

    // Binds the listening socket; port 0 picks a free one. Gives the port bound.
    std::variant<int, kit::Error> bind(const std::string& host, int port);
    // Serves on the bound socket until stop(); false when serving failed.
    bool listen();
    // Stops serving, also when called before listen(); any thread. Requests
    // being handled are finished first.
    void stop();

    // "host:port", with brackets around an IPv6 address.
    static std::string formatAddress(const std::string& host, int port);

private:
    void installRoutes();

    RecognitionHandler& m_handler;
    Options m_options;
    std::unique_ptr<httplib::Server> m_server;
    std::atomic<bool> m_stopRequested {false};
    std::atomic<bool> m_listening {false};
};

} // namespace ocrd
