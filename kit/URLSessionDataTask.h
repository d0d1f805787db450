#pragma once

#include "kit/Error.h"
#include "kit/HTTPURLResponse.h"
#include "kit/URLRequest.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class URLSessionEngine;

// One request made by a session. Nothing is sent before resume().
class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask> {
public:
    // Called exactly once per resumed task, on the session's own thread: with
    // the body and the response when an answer arrived (whatever its status),
    // or with the transport error and no body.
    using CompletionHandler = std::function<void(std::optional<std::string> data,
                                                 std::optional<HTTPURLResponse> response,
                                                 std::optional<Error> error)>;

    URLSessionDataTask(std::weak_ptr<URLSessionEngine> engine, URLRequest request, CompletionHandler completion);

    const URLRequest& originalRequest() const { return m_request; }

    // Starts the task; later calls do nothing. Returns at once. Only when the
    // session has already shut down does the completion run at once, on the
    // calling thread, with a cancellation error.
    void resume();

private:
    friend class URLSessionEngine;

    // Runs the completion and lets it go, so that what it holds is released.
    void complete(std::optional<std::string> data, std::optional<HTTPURLResponse> response, std::optional<Error> error);

    std::weak_ptr<URLSessionEngine> m_engine;
    URLRequest m_request;
    CompletionHandler m_completion;
    std::atomic<bool> m_resumed = false;
};

} // namespace kit
