/*
 * Writes each message as one prefixed line to standard error, or hands it to an installed sink.
 * One mutex guards the sink, the program name and the write, so lines from two log calls never
 * interleave.
 */
#include "kit/Log.h"

#include "kit/DateFormatter.h"

#include <cerrno>
#include <mutex>
#include <unistd.h>

namespace kit {
namespace {

std::mutex logMutex;
LogSink logSink;
// Starts as the short program name that glibc records; setLogProgramName replaces it.
std::string programName = program_invocation_short_name;

std::string escapeLineBreaks(std::string_view message)
{
    std::string out;
    out.reserve(message.size());
    for (char c : message) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

void writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        // A write interrupted by a signal is retried; any other failure, or a write of zero bytes,
        // drops the rest of the line.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace

void log(std::string_view message)
{
    std::string body = escapeLineBreaks(message);
    std::lock_guard lock(logMutex);
    if (logSink) {
        // The sink runs while the non-recursive mutex is held, so calling log from the sink would
        // lock it again on the same thread.
        logSink(body);
        return;
    }
    std::string line = formatDate(Clock::now(), "yyyy-MM-dd HH:mm:ss.SSS", TimeZone::Local);
    line += ' ';
    line += programName;
    line += '[' + std::to_string(::getpid()) + "] ";
    line += body;
    line += '\n';
    writeAll(STDERR_FILENO, line);
}

void setLogProgramName(std::string name)
{
    std::lock_guard lock(logMutex);
    programName = std::move(name);
}

void setLogSink(LogSink sink)
{
    std::lock_guard lock(logMutex);
    logSink = std::move(sink);
}

} // namespace kit
