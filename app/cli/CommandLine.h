#pragma once

// The wordcapture command line: with a sub-command (recognize, list, show)
// the system's objects run headless; without one the window opens.
struct CommandLine {
    static int main(int argc, char** argv);
};
