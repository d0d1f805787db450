#pragma once

#include <functional>

// The wordcapture command line. With a sub-command (recognize, list, show)
// the system's objects run headless in the terminal; without one, the window
// opens through the given entry.
struct CommandLine {
    using WindowEntry = std::function<int(int argc, char** argv)>;

    // Exit status: 0 success, 1 a failed recognition, 2 bad usage, an
    // unreadable picture or bad settings.
    static int main(int argc, char** argv, const WindowEntry& openWindow);
};
