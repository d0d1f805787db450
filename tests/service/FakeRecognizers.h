#pragma once

// Engines that stand in for Tesseract where a test is about what surrounds it.

#include "service/TextRecognizer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace service_testing {

// Answers every picture with the same lines and notes the size it was given.
class ScriptedRecognizer final : public ocrd::TextRecognizer {
public:
    explicit ScriptedRecognizer(std::vector<ocrd::RecognizedLine> lines)
        : m_lines(std::move(lines))
    {
    }
    ocrd::Recognition recognize(const ocrd::Picture& picture) override
    {
        lastWidth = picture.width();
        lastHeight = picture.height();
        return m_lines;
    }
    int lastWidth = 0;
    int lastHeight = 0;

private:
    std::vector<ocrd::RecognizedLine> m_lines;
};

class FailingRecognizer final : public ocrd::TextRecognizer {
public:
    ocrd::Recognition recognize(const ocrd::Picture&) override
    {
        return kit::Error {"test.engine", 7, "the engine broke"};
    }
};

// Holds every recognition until the gate opens, so that a test can fill
// the engines and the queue.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void passThrough()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        --m_waiting;
    }
    // Waits (at most 10 s) until count recognitions stand at the gate.
    bool waitForWaiting(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_waiting >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_waiting = 0;
};

class GatedRecognizer final : public ocrd::TextRecognizer {
public:
    explicit GatedRecognizer(Gate& gate)
        : m_gate(gate)
    {
    }
    ocrd::Recognition recognize(const ocrd::Picture&) override
    {
        m_gate.passThrough();
        return std::vector<ocrd::RecognizedLine> {{"gated", 1, 2, 3, 4}};
    }

private:
    Gate& m_gate;
};

} // namespace service_testing
