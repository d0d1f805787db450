#include "kit/URLSessionDataTask.h"

#include "kit/URLSessionEngine.h"

namespace kit {

URLSessionDataTask::URLSessionDataTask(std::weak_ptr<URLSessionEngine> engine, URLRequest request,
                                       CompletionHandler completion)
    : m_engine(std::move(engine))
    , m_request(std::move(request))
    , m_completion(std::move(completion))
{
}

void URLSessionDataTask::resume()
{
    if (m_resumed.exchange(true))
        return;
    auto engine = m_engine.lock();
    // A session that has already shut down cannot run the completion on its
    // thread any more; the task ends here, cancelled.
    if (!engine || !engine->enqueue(shared_from_this()))
        complete(std::nullopt, std::nullopt, URLSessionEngine::cancelledError());
}

void URLSessionDataTask::complete(std::optional<std::string> data, std::optional<HTTPURLResponse> response,
                                  std::optional<Error> error)
{
    CompletionHandler completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(std::move(data), std::move(response), std::move(error));
}

} // namespace kit
