/*
 * Hands each request and operation on to a URLSessionEngine, which owns the background thread and
 * outlives the session until that thread ends.
 */
#include "kit/URLSession.h"

#include "kit/URLSessionEngine.h"

namespace kit {

URLSession& URLSession::shared()
{
    static URLSession session;
    return session;
}

URLSession::URLSession(URLSessionConfiguration configuration)
    : m_configuration(configuration)
    , m_engine(URLSessionEngine::start(configuration))
{
}

URLSession::~URLSession()
{
    m_engine->stop();
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTask(URLRequest request,
                                                         URLSessionDataTask::CompletionHandler completion)
{
    // The engine is passed as a weak_ptr, so a task that is still held does not keep the engine
    // alive.
    return std::make_shared<URLSessionDataTask>(m_engine, std::move(request), std::move(completion));
}

void URLSession::addOperation(std::function<void()> operation)
{
    // Once the engine has stopped, the operation runs at once on the calling thread instead.
    if (!m_engine->addOperation(operation))
        operation();
}

} // namespace kit
