/*
 * Runs every transfer of one session on libcurl's multi interface from a single thread. Other
 * threads only append tasks or operations to queues guarded by a mutex and then wake that thread.
 * run swaps the queues out and begin turns each task into a Transfer that owns its easy handle and
 * header list. curl_multi_perform drives the transfers, and finishCompletedTransfers calls their
 * completions. stop sets a flag that ends the loop; run then cancels what is left and marks the
 * engine stopped so that it accepts no more work.
 */
#include "kit/URLSessionEngine.h"

#include "kit/URLSessionDataTask.h"
#include "kit/URLSessionError.h"
#include "kit/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace kit {
namespace {

bool sameHeaderName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool hasHeader(const URLRequest::HeaderFields& headers, std::string_view name)
{
    return std::any_of(headers.begin(), headers.end(), [name](const auto& h) { return sameHeaderName(h.first, name); });
}

// curl adds some headers of its own. A bare "Name:" entry removes curl's
// version of that header, so that only the request's headers go out.
curl_slist* headerList(const URLRequest::HeaderFields& headers)
{
    // Each of Accept, Content-Type and Expect adds either its removal entry or the request's own
    // header, so lines is never empty and a null result only means an append failed.
    std::vector<std::string> lines;
    // Listed first so that curl's lookup finds the removal and does not move
    // the request's own host header to the front under its own spelling.
    if (hasHeader(headers, "Host"))
        lines.emplace_back("Host:");
    for (const char* name : {"Accept", "Content-Type", "Expect"})
        if (!hasHeader(headers, name))
            lines.emplace_back(std::string(name) + ":");
    // {"X-Trace", ""} becomes "X-Trace;" and {"Accept", "text/plain"} becomes "Accept:
    // text/plain".
    for (const auto& [name, value] : headers) {
        // "Name;" is curl's spelling of a header with an empty value.
        lines.push_back(value.empty() ? name + ";" : name + ": " + value);
    }
    curl_slist* list = nullptr;
    for (const std::string& line : lines) {
        curl_slist* extended = curl_slist_append(list, line.c_str());
        // The partial list is freed, and begin reports the null list as out of memory.
        if (!extended) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = extended;
    }
    return list;
}

// Loopback never goes through a proxy; other hosts follow the environment.
std::string noProxyList()
{
    const char* fromEnvironment = std::getenv("no_proxy");
    if (!fromEnvironment)
        fromEnvironment = std::getenv("NO_PROXY");
    std::string list = fromEnvironment ? fromEnvironment : "";
    if (list == "*")
        return list;
    if (!list.empty())
        list += ',';
    return list + "localhost,127.0.0.1,::1";
}

Error transportError(CURLcode code, const char* detail)
{
    // Codes not listed below keep URLError::Unknown and the generic text.
    long errorCode = URLError::Unknown;
    const char* text = "An unknown error occurred.";
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        errorCode = URLError::TimedOut;
        text = "The request timed out.";
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        errorCode = URLError::CannotFindHost;
        text = "A server with the specified hostname could not be found.";
        break;
    case CURLE_COULDNT_CONNECT:
        errorCode = URLError::CannotConnectToHost;
        text = "Could not connect to the server.";
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        errorCode = URLError::NetworkConnectionLost;
        text = "The network connection was lost.";
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        errorCode = URLError::UnsupportedURL;
        text = "unsupported URL";
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        errorCode = URLError::SecureConnectionFailed;
        text = "An SSL error has occurred and a secure connection to the server cannot be made.";
        break;
    default:
        break;
    }
    std::string description = text;
    description += " (";
    // curl's error buffer is used when it holds text, otherwise curl's generic text for the code,
    // so a time-out reads "The request timed out. (...)".
    description += (detail && *detail) ? detail : curl_easy_strerror(code);
    description += ')';
    return Error {URLError::domain, errorCode, std::move(description)};
}

size_t appendBody(char* data, size_t size, size_t count, void* userdata)
{
    // Returning anything other than size*count makes curl abort the transfer with a write error.
    static_cast<std::string*>(userdata)->append(data, size * count);
    return size * count;
}

} // namespace

// Per-request state that curl points into. The body string, the error buffer and the Transfer
// itself are handed to curl, so a Transfer is never copied and lives behind a unique_ptr whose
// address stays fixed while m_transfers grows.
struct URLSessionEngine::Transfer {
    std::shared_ptr<URLSessionDataTask> task;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    HTTPURLResponse::HeaderFields responseHeaders;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // Every path in this file that added the easy handle to the multi handle removes it before the
    // Transfer is destroyed.
    ~Transfer()
    {
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static size_t onHeaderLine(char* data, size_t size, size_t count, void* userdata)
    {
        auto* transfer = static_cast<Transfer*>(userdata);
        std::string_view line(data, size * count);
        // With interim 1xx responses curl delivers several header blocks, each opening with a
        // status line, so clearing here keeps only the final response's fields.
        if (line.starts_with("HTTP/")) {
            // A new status line: whatever came before belonged to an interim response.
            transfer->responseHeaders.clear();
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            // The blank line that ends a block and lines with an empty name are skipped; trimming
            // drops the space after the colon and the trailing CRLF.
            transfer->responseHeaders.emplace_back(std::string(line.substr(0, colon)),
                                                   std::string(kit::trimmed(line.substr(colon + 1))));
        }
        return size * count;
    }
};

std::shared_ptr<URLSessionEngine> URLSessionEngine::start(URLSessionConfiguration configuration)
{
    static std::once_flag curlInitialized;
    // curl_global_init is not thread-safe, so call_once runs it once for all sessions.
    std::call_once(curlInitialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::shared_ptr<URLSessionEngine> engine(new URLSessionEngine(configuration));
    engine->m_multi = curl_multi_init();
    // The thread keeps the engine alive until it has finished.
    engine->m_thread = std::thread([self = engine] { self->run(); });
    return engine;
}

URLSessionEngine::URLSessionEngine(URLSessionConfiguration configuration)
    : m_configuration(configuration)
    // Read here, on the thread that makes the session: the environment is
    // not safe to read while another thread may change it.
    , m_noProxy(noProxyList())
{
}

URLSessionEngine::~URLSessionEngine()
{
    if (m_multi)
        curl_multi_cleanup(m_multi);
}

Error URLSessionEngine::cancelledError()
{
    return Error {URLError::domain, URLError::Cancelled, "cancelled"};
}

bool URLSessionEngine::enqueue(std::shared_ptr<URLSessionDataTask> task)
{
    {
        std::lock_guard lock(m_mutex);
        // After run has set m_stopped under this mutex nothing more enters, so every task accepted
        // here is later begun or cancelled by run.
        if (m_stopped)
            return false;
        m_pending.push_back(std::move(task));
    }
    // The wakeup happens outside the lock and interrupts curl_multi_poll, so the task starts
    // without waiting out the one-second poll limit.
    curl_multi_wakeup(m_multi);
    return true;
}

bool URLSessionEngine::addOperation(std::function<void()> operation)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return false;
        m_operations.push_back(std::move(operation));
    }
    curl_multi_wakeup(m_multi);
    return true;
}

void URLSessionEngine::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Only m_stopping is set here. enqueue and addOperation keep accepting work until run's
        // drain sets m_stopped, and that drain still handles it.
        m_stopping = true;
    }
    curl_multi_wakeup(m_multi);
    // When this is called from a completion on the engine's own thread, as the session is
    // destroyed there, a join would wait on itself. The thread is detached instead and ends once
    // that completion returns.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else if (m_thread.joinable())
        m_thread.join();
}

void URLSessionEngine::run()
{
    for (;;) {
        std::vector<std::shared_ptr<URLSessionDataTask>> starting;
        std::vector<std::function<void()>> operations;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            // The queues are swapped out under the lock and handled after it is released, so a
            // completion or operation can queue more work without deadlock; that work waits for
            // the next pass.
            starting.swap(m_pending);
            operations.swap(m_operations);
        }
        for (auto& task : starting)
            begin(std::move(task));
        for (auto& operation : operations)
            operation();

        int running = 0;
        curl_multi_perform(m_multi, &running);
        finishCompletedTransfers();
        // Returns early when curl has a timer due or another thread calls curl_multi_wakeup.
        curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
    }

    // Whatever is still in flight ends now, each with its completion.
    std::vector<std::unique_ptr<Transfer>> unfinished;
    // Each handle is removed from the multi handle before its Transfer is destroyed, and its task
    // then completes with a cancellation error.
    unfinished.swap(m_transfers);
    for (auto& transfer : unfinished) {
        curl_multi_remove_handle(m_multi, transfer->easy);
        transfer->task->complete(std::nullopt, std::nullopt, cancelledError());
    }
    unfinished.clear();

    std::vector<std::shared_ptr<URLSessionDataTask>> starting;
    std::vector<std::function<void()>> operations;
    {
        std::lock_guard lock(m_mutex);
        // From here on enqueue and addOperation refuse work. Anything queued earlier is drained
        // below: tasks are cancelled and operations still run on this thread.
        m_stopped = true;
        starting.swap(m_pending);
        operations.swap(m_operations);
    }
    for (auto& task : starting)
        task->complete(std::nullopt, std::nullopt, cancelledError());
    for (auto& operation : operations)
        operation();
}

void URLSessionEngine::begin(std::shared_ptr<URLSessionDataTask> task)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->task = std::move(task);
    const URLRequest& request = transfer->task->originalRequest();

    transfer->easy = curl_easy_init();
    transfer->headers = headerList(request.allHTTPHeaderFields());
    if (!transfer->easy || !transfer->headers) {
        // The Transfer is destroyed on return, freeing whichever of the handle and the list was
        // made.
        transfer->task->complete(std::nullopt, std::nullopt, transportError(CURLE_OUT_OF_MEMORY, nullptr));
        return;
    }
    CURL* easy = transfer->easy;
    const long timeoutMs = static_cast<long>(m_configuration.timeoutIntervalForRequest.count());
    // The interval is rounded up to whole seconds, at least 1: 60000 ms gives 60, 1500 ms gives 2
    // and 0 gives 1.
    const long idleSeconds = std::max(1L, (timeoutMs + 999) / 1000);

    curl_easy_setopt(easy, CURLOPT_URL, request.url().absoluteString().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Stops curl from using signals for resolver time-outs, which a program with several threads
    // needs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, m_noProxy.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, Transfer::onHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, timeoutMs));
    // Less than one byte a second, in either direction, for the whole
    // interval counts as receiving nothing.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, idleSeconds);

    const std::string& method = request.HTTPMethod();
    const std::string& body = request.HTTPBody();
    // GET and HEAD send no body, and POST always sends the request's body, even an empty one. Any
    // other method goes out through CURLOPT_CUSTOMREQUEST and sends a body only when it has one,
    // so DELETE goes without a body and PUT with its body.
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (method == "POST" || !body.empty()) {
            // Sent straight from the request's buffer, which the task keeps alive.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        }
    }

    // If the multi handle refuses the easy handle, the task completes at once with a failure and
    // the Transfer is freed.
    if (curl_multi_add_handle(m_multi, easy) != CURLM_OK) {
        transfer->task->complete(std::nullopt, std::nullopt, transportError(CURLE_FAILED_INIT, nullptr));
        return;
    }
    m_transfers.push_back(std::move(transfer));
}

void URLSessionEngine::finishCompletedTransfers()
{
    std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>> done;
    int remaining = 0;
    // Every finished handle is removed and taken out of m_transfers before any completion runs, so
    // a completion never sees a half-updated list.
    while (CURLMsg* message = curl_multi_info_read(m_multi, &remaining)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // The message is only valid until the handle is removed.
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [easy](const auto& t) { return t->easy == easy; });
        if (it == m_transfers.end())
            continue;
        curl_multi_remove_handle(m_multi, easy);
        done.emplace_back(std::move(*it), result);
        m_transfers.erase(it);
    }
    for (auto& [transfer, result] : done) {
        if (result != CURLE_OK) {
            transfer->task->complete(std::nullopt, std::nullopt, transportError(result, transfer->errorBuffer));
            continue;
        }
        long status = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        // Any finished exchange counts as a success here, whatever its status, so a 404 still
        // arrives as a body plus a response whose headers are only the final response's.
        HTTPURLResponse response(transfer->task->originalRequest().url(), status, std::move(transfer->responseHeaders));
        transfer->task->complete(std::move(transfer->body), std::move(response), std::nullopt);
    }
}

} // namespace kit
