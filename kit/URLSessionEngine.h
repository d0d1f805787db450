#pragma once

#include "kit/Error.h"
#include "kit/URLSessionConfiguration.h"

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kit {

class URLSessionDataTask;

// The thread behind a URLSession: one curl multi handle, driven only by this
// thread; other threads hand work over through a locked queue and wake it.
class URLSessionEngine : public std::enable_shared_from_this<URLSessionEngine> {
public:
    static std::shared_ptr<URLSessionEngine> start(URLSessionConfiguration configuration);
    ~URLSessionEngine();

    // False once the engine has stopped; the caller then completes the task itself.
    bool enqueue(std::shared_ptr<URLSessionDataTask> task);
    bool addOperation(std::function<void()> operation);

    // Cancels every transfer, completing each with cancelledError(), and
    // waits for the thread unless called on it.
    void stop();

    // NSURLErrorDomain -999, what a task ended by its session receives.
    static Error cancelledError();

private:
    struct Transfer;

    explicit URLSessionEngine(URLSessionConfiguration configuration);
    void run();
    void begin(std::shared_ptr<URLSessionDataTask> task);
    void finishCompletedTransfers();

    URLSessionConfiguration m_configuration;
    std::string m_noProxy;
    CURLM* m_multi = nullptr; // driven by the engine thread only; wakeup is safe from any thread
    std::thread m_thread;

    std::mutex m_mutex;
    std::vector<std::shared_ptr<URLSessionDataTask>> m_pending;
    std::vector<std::function<void()>> m_operations;
    bool m_stopping = false;
    bool m_stopped = false;

    std::vector<std::unique_ptr<Transfer>> m_transfers; // engine thread only
};

} // namespace kit
