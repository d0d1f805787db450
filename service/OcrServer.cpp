#include "service/OcrServer.h"

#include "kit/Log.h"
#include "service/ListenScope.h"
#include "service/OcrAnswer.h"

#include <httplib.h>

#include <charconv>
#include <strings.h>
#include <chrono>
#include <thread>

namespace ocrd {
namespace {

SignedRequest signedRequestOf(const httplib::Request& req)
{
    SignedRequest request;
    request.method = req.method;
    request.path = req.path;
    request.query.assign(req.params.begin(), req.params.end());
    request.headers.assign(req.headers.begin(), req.headers.end());
    return request;
}

std::optional<std::uint64_t> contentLength(const httplib::Request& req)
{
    if (!req.has_header("Content-Length"))
        return std::nullopt;
    const std::string text = req.get_header_value("Content-Length");
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Reads and drops the body of a refused request, so that its bytes are not
// taken for the next request on the connection. False, with nothing read,
// for a body declared larger than the limit; false too when it turns out
// larger while being read.
bool dropBody(const httplib::Request& req, const httplib::ContentReader& reader, std::uint64_t limit)
{
    const bool chunked = ::strcasecmp(req.get_header_value("Transfer-Encoding").c_str(), "chunked") == 0;
    if (!chunked) {
        auto length = contentLength(req);
        if (!req.has_header("Content-Length") || (length && *length == 0))
            return true;
        if (!length || *length > limit)
            return false;
    }
    std::uint64_t seen = 0;
    const bool complete = reader([&](const char*, size_t size) {
        seen += size;
        return seen <= limit;
    });
    return complete && seen <= limit;
}

ServiceError errorForStatus(int status)
{
    switch (status) {
    case 404:
        return ServiceError::notFound();
    case 405:
        return ServiceError::methodNotAllowed();
    case 413:
    case 414:
    case 431:
        return {status, ServiceError::imageSizeError, "the request is too large"};
    default:
        if (status >= 500)
            return {status, ServiceError::internalError, "internal error"};
        return {status, ServiceError::invalidParameter, "the request cannot be read"};
    }
}

void reply(httplib::Response& res, const Answer& answer)
{
    res.status = answer.status;
    res.set_content(answer.body, "application/json");
}

} // namespace

OcrServer::OcrServer(RecognitionHandler& handler, Options options)
    : m_handler(handler)
    , m_options(options)
    , m_server(std::make_unique<httplib::Server>())
{
    const size_t threads = m_options.connectionThreads;
    m_server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Answers go out at once rather than waiting for the peer to acknowledge
    // what came before (a delayed acknowledgement costs 40 ms).
    m_server->set_tcp_nodelay(true);
    installRoutes();
}

OcrServer::~OcrServer() = default;

void OcrServer::installRoutes()
{
    // The handler reads the body itself: the HTTP layer would otherwise parse
    // a form body on its own and refuse any above a few kilobytes.
    m_server->Post(path, [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        const auto start = std::chrono::steady_clock::now();
        std::string accessKeyId = "-";
        bool bodyRead = false;
        Answer answer;
        auto authorized = m_options.loopbackHostsOnly && !namesLoopback(req.get_header_value("Host"))
            ? ServiceError::unauthorized("the request is addressed to another host")
            : m_handler.authorize(signedRequestOf(req), kit::Clock::now());
        if (auto* error = std::get_if<ServiceError>(&authorized)) {
            answer = Answer::of(*error);
            bodyRead = dropBody(req, reader, m_options.maxBodyBytes);
        } else {
            accessKeyId = std::get<std::string>(authorized);
            auto length = contentLength(req);
            if (length && *length > m_options.maxBodyBytes) {
                answer = Answer::of(ServiceError::tooLarge("the body is larger than " + std::to_string(m_options.maxBodyBytes) + " bytes"));
            } else {
                std::string body;
                bool over = false;
                bool complete = reader([&](const char* data, size_t size) {
                    if (body.size() + size > m_options.maxBodyBytes) {
                        over = true;
                        return false;
                    }
                    body.append(data, size);
                    return true;
                });
                if (over)
                    answer = Answer::of(ServiceError::tooLarge("the body is larger than " + std::to_string(m_options.maxBodyBytes) + " bytes"));
                else if (!complete)
                    answer = Answer::of({400, ServiceError::invalidParameter, "the body cannot be read"});
                else {
                    bodyRead = true;
                    answer = m_handler.recognizeForm(body);
                }
            }
        }
        // A body left unread would be taken for the next request: the client
        // is told to close the connection.
        if (!bodyRead)
            res.set_header("Connection", "close");
        reply(res, answer);
        const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        kit::log(req.method + " " + req.path + " " + std::to_string(answer.status) + " " + answer.summary
                 + " (access key ID " + accessKeyId + ", " + std::to_string(millis.count()) + " ms)");
    });

    auto notAllowed = [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Allow", "POST");
        reply(res, Answer::of(ServiceError::methodNotAllowed()));
    };
    m_server->Get(path, notAllowed);
    m_server->Put(path, notAllowed);
    m_server->Patch(path, notAllowed);
    m_server->Delete(path, notAllowed);
    m_server->Options(path, notAllowed);

    m_server->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        reply(res, Answer::of(errorForStatus(res.status)));
        return httplib::Server::HandlerResponse::Handled;
    }));
    m_server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        if (req.method == "POST" && req.path == path)
            return; // logged with more detail by the handler
        kit::log(req.method + " " + req.path + " " + std::to_string(res.status));
    });
}

std::variant<int, kit::Error> OcrServer::bind(const std::string& host, int port)
{
    int bound = port == 0 ? m_server->bind_to_any_port(host) : (m_server->bind_to_port(host, port) ? port : -1);
    if (bound < 0)
        return kit::Error {"ocrd.server", 1, "cannot listen on " + formatAddress(host, port)};
    return bound;
}

bool OcrServer::listen()
{
    m_listening = true;
    bool served = m_stopRequested || m_server->listen_after_bind();
    m_listening = false;
    return served;
}

void OcrServer::stop()
{
    // The HTTP layer ignores a stop that comes between bind and its accept
    // loop, so wait for the loop: either listen() sees the request, or this
    // sees listen() under way.
    m_stopRequested = true;
    while (m_listening && !m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_server->stop();
}

std::string OcrServer::formatAddress(const std::string& host, int port)
{
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

} // namespace ocrd
