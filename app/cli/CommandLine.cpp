/*
 * Routes a run either to the window or to one headless sub-command. With no arguments, or when
 * parsing finds no sub-command, the given window entry runs with the untouched arguments;
 * otherwise start-up is prepared and the chosen runner's status is returned.
 */
#include "app/cli/CommandLine.h"

#include "app/cli/DocumentsCommands.h"
#include "app/cli/RecognizeCommand.h"
#include "app/cli/StartUp.h"

#include <CLI/CLI.hpp>

namespace {

constexpr int usageStatus = 2;

} // namespace

int CommandLine::main(int argc, char** argv, const WindowEntry& openWindow)
{
    // A bare launch goes straight to the window without building the parser.
    if (argc < 2)
        return openWindow(argc, argv);

    CLI::App app {"WordCapture reads the text out of pictures. Without a command, the window opens.", "wordcapture"};
    app.set_version_flag("--version", WC_VERSION);
    app.require_subcommand(0, 1);

    std::vector<std::string> images;
    auto* recognize = app.add_subcommand("recognize", "Recognise the text of pictures (JPEG or PNG) and keep the results");
    recognize->add_option("IMAGE", images, "Picture files")->required()->check(CLI::ExistingFile);

    app.add_subcommand("list", "List the kept results: number, first line, second line");

    std::size_t number = 0;
    auto* show = app.add_subcommand("show", "Show every line of one kept result");
    show->add_option("N", number, "Its number in the list, from 1")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help, version or error text; help and version answer 0 and stay 0, while
        // any real parse error becomes status 2.
        return app.exit(e) == 0 ? 0 : usageStatus;
    }

    if (app.get_subcommands().empty())
        return openWindow(argc, argv);
    // Only recognize needs the settings; list and show still need the documents folder.
    if (!prepareStart(recognize->parsed() ? SettingsNeed::Required : SettingsNeed::NotNeeded))
        return usageStatus;
    if (recognize->parsed())
        return runRecognize(images);
    if (show->parsed())
        return runShow(number);
    return runList();
}
