/*
 * Runs recognition tasks on one thread per engine. A task deque, an idle count and a stop flag are
 * shared under one mutex.
 */
#include "service/EnginePool.h"

#include "kit/Log.h"

#include <exception>

namespace ocrd {

EnginePool::EnginePool(std::vector<std::unique_ptr<TextRecognizer>> engines, size_t queueCapacity)
    : m_queueCapacity(queueCapacity)
    , m_engines(std::move(engines))
{
    m_idle = m_engines.size();
    for (auto& engine : m_engines)
        m_workers.emplace_back([this, &engine] { work(*engine); });
}

EnginePool::~EnginePool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

bool EnginePool::submit(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        // Idle engines take waiting tasks at once, so those do not count
        // against the queue.
        if (m_stopping || m_queue.size() >= m_queueCapacity + m_idle)
            return false;
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
    return true;
}

void EnginePool::work(TextRecognizer& engine)
{
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        // Waking to an empty queue means the pool is stopping. Tasks still queued run before the
        // worker exits.
        if (m_queue.empty())
            return;
        Task task = std::move(m_queue.front());
        m_queue.pop_front();
        --m_idle;
        lock.unlock();

        // A throwing task is logged and the worker carries on, so one bad task does not take an
        // engine out of the pool.
        try {
            task(engine);
        } catch (const std::exception& e) {
            kit::log(std::string("recognition task failed: ") + e.what());
        } catch (...) {
            kit::log("recognition task failed");
        }

        lock.lock();
        ++m_idle;
    }
}

} // namespace ocrd
