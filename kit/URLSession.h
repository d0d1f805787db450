#pragma once

#include "kit/URLRequest.h"
#include "kit/URLSessionConfiguration.h"
#include "kit/URLSessionDataTask.h"

#include <functional>
#include <memory>

namespace kit {

class URLSessionEngine;

// An HTTP client on libcurl. Each session drives its transfers on one
// background thread of its own, and every completion runs there, never on
// the thread that started the task.
//
// A request goes out with exactly the headers it carries, each once, in its
// order; the session adds only what HTTP needs (Host when the request has
// none, Content-Length). No redirects are followed, no cookies kept, nothing
// cached.
class URLSession {
public:
    // The process-wide session with the default configuration, made on first
    // use and shut down at exit.
    static URLSession& shared();

    explicit URLSession(URLSessionConfiguration configuration = URLSessionConfiguration::defaultSessionConfiguration());
    // Cancels what is still in flight (each such completion runs with a
    // cancellation error) and joins the thread. From a completion of this
    // session, the thread is left to finish on its own instead.
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    const URLSessionConfiguration& configuration() const { return m_configuration; }

    std::shared_ptr<URLSessionDataTask> dataTask(URLRequest request, URLSessionDataTask::CompletionHandler completion);

    // Runs the function on the session's thread, like a completion.
    void addOperation(std::function<void()> operation);

private:
    URLSessionConfiguration m_configuration;
    std::shared_ptr<URLSessionEngine> m_engine;
};

} // namespace kit
