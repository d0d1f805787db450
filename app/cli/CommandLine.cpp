#include "app/cli/CommandLine.h"

#include <CLI/CLI.hpp>

int CommandLine::main(int argc, char** argv)
{
    CLI::App app {"WordCapture: reads the text out of pictures", "wordcapture"};
    app.set_version_flag("--version", WC_VERSION);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
