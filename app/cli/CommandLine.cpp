#include "app/cli/CommandLine.h"

#include <CLI/CLI.hpp>

int CommandLine::main(int argc, char** argv, const WindowEntry& openWindow)
{
    if (argc < 2)
        return openWindow(argc, argv);
    CLI::App app {"WordCapture: reads the text out of pictures", "wordcapture"};
    app.set_version_flag("--version", WC_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    return 0;
}
