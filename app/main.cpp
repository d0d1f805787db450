#include "app/cli/CommandLine.h"

#include <cstdio>

int main(int argc, char** argv)
{
    return CommandLine::main(argc, argv, [](int, char**) {
        std::fputs("wordcapture: this build has no window; use a sub-command (see --help)\n", stderr);
        return 2;
    });
}
