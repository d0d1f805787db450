#pragma once

#include "service/TextRecognizer.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ocrd {

// One worker thread per engine and a bounded queue of tasks waiting for one.
// A task that finds every engine busy and the queue full is refused at once
// instead of piling up.
class EnginePool {
public:
    // Runs on a worker thread with that worker's engine. Reports its own
    // outcome (for example through a promise it holds).
    using Task = std::function<void(TextRecognizer& engine)>;

    // The engines are moved to their threads; queueCapacity counts tasks
    // waiting beyond those running.
    EnginePool(std::vector<std::unique_ptr<TextRecognizer>> engines, size_t queueCapacity);
    // Runs every accepted task, then joins the workers.
    ~EnginePool();
    EnginePool(const EnginePool&) = delete;
    EnginePool& operator=(const EnginePool&) = delete;

    // false when the pool is full: the task is not run.
    bool submit(Task task);

    size_t engineCount() const { return m_engines.size(); }
    size_t queueCapacity() const { return m_queueCapacity; }

private:
    void work(TextRecognizer& engine);

    const size_t m_queueCapacity;
    std::vector<std::unique_ptr<TextRecognizer>> m_engines;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_queue;
    size_t m_idle = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace ocrd
