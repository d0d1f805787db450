#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kit {

// The diagnostic log: one line per message on standard error, prefixed with
// the local time, the program name and the process id. Line breaks inside a
// message are written as "\n" so that a message never spans two lines.
// Safe to call from any thread.
void log(std::string_view message);

// Concatenates the pieces into one message.
template <class... Pieces>
void logPieces(const Pieces&... pieces)
{
    std::string message;
    (message.append(pieces), ...);
    log(message);
}

void setLogProgramName(std::string name);

// Receives each message (without prefix) in place of standard error; for tests.
// An empty function restores standard error.
using LogSink = std::function<void(std::string_view message)>;
void setLogSink(LogSink sink);

} // namespace kit
