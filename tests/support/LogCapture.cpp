/*
 * Captures kit's log messages for the object's lifetime. The constructor installs a sink that
 * appends each message under the mutex, and the destructor installs an empty sink. lines returns a
 * copy, and contains searches every message for a substring.
 */
#include "tests/support/LogCapture.h"

#include "kit/Log.h"

namespace testing_support {

LogCapture::LogCapture()
{
    // The sink captures this, so the object must not outlive or be copied away from its
    // registration; copying is deleted for that reason.
    kit::setLogSink([this](std::string_view message) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(message);
    });
}

LogCapture::~LogCapture()
{
    kit::setLogSink({});
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::contains(const std::string& fragment) const
{
    std::lock_guard lock(m_mutex);
    for (const std::string& line : m_lines)
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

} // namespace testing_support
