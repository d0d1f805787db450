/*
 * Turns the command line into a ServiceOptions value, or into an exit status so that main stops
 * before loading keys or engines. CLI11 fills the fields in place. The --listen text is then split
 * by parseListenAddress, and the keys path and worker count that were left at their empty or zero
 * defaults are resolved.
 */
#include "service/ServiceOptions.h"

#include "kit/FileManager.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <thread>

namespace ocrd {

std::string ServiceOptions::defaultKeysFile()
{
    return kit::FileManager::configDirectory() + "/ocrd-keys.json";
}

std::optional<std::pair<std::string, int>> ServiceOptions::parseListenAddress(const std::string& text)
{
    std::string host;
    std::string portText;
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return std::nullopt;
        host = text.substr(1, close - 1);
        portText = text.substr(close + 2);
    } else {
        size_t colon = text.rfind(':');
        if (colon == std::string::npos || text.find(':') != colon)
            return std::nullopt;
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    int port = -1;
    // from_chars takes no sign or leading space, and the end check refuses trailing text, so
    // "80x", " 80" and "+80" fail. "-1" parses but is caught as below 0.
    auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (host.empty() || portText.empty() || error != std::errc() || end != portText.data() + portText.size() || port < 0
        || port > 65535)
        return std::nullopt;
    return std::pair {host, port};
}

std::variant<ServiceOptions, int> ServiceOptions::parse(int argc, char** argv)
{
    ServiceOptions options;
    std::string listen = options.host + ":" + std::to_string(options.port);
    CLI::App app {"wordcapture-ocrd: the WordCapture recognition service. Answers signed POST "
                  "/api/v1/ocr/general requests with the text that Tesseract reads in the picture. "
                  "Prints the address it listens on as one line on standard output.",
                  "wordcapture-ocrd"};
    app.add_option("--listen", listen, "ADDR:PORT to listen on ([ADDR]:PORT for IPv6); port 0 picks a free one")
        ->capture_default_str();
    // default_str only changes the help text. The field stays empty when --keys is absent, which
    // is why it is filled after parsing.
    app.add_option("--keys", options.keysFile, "the access keys file (JSON, mode 0600)")
        ->default_str(defaultKeysFile());
    app.add_option("--languages", options.languages, "Tesseract languages, joined by +")->capture_default_str();
    app.add_option("--tessdata", options.tessdata, "folder of the Tesseract models (default: the engine's own)");
    app.add_option("--psm", options.pageSegmentation,
                   "Tesseract page segmentation mode: 4 reads one column of text, 3 analyses the page layout "
                   "(several columns) but reads CJK text less well")
        ->capture_default_str()->check(CLI::Range(0, 13));
    // The range is checked only on a value that is given, so the field's 0 survives to mean one
    // engine per processor.
    app.add_option("--workers", options.workers, "engines, each on its own thread (default: one per processor)")
        ->check(CLI::Range(1u, 256u));
    app.add_option("--queue", options.queue, "pictures that may wait for an engine; more are answered 503")
        ->capture_default_str()->check(CLI::Range(0u, 4096u));
    app.add_option("--max-body-bytes", options.maxBodyBytes, "largest request body; larger ones are answered 413")
        ->capture_default_str()->check(CLI::PositiveNumber);
    app.add_option("--max-pixels", options.maxPixels, "largest picture in pixels (width x height); larger ones are answered 413")
        ->capture_default_str()->check(CLI::PositiveNumber);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 prints the help or the error itself. An exit status of 0 after --help stays 0, and
        // every other status becomes 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    auto address = parseListenAddress(listen);
    if (!address) {
        std::fprintf(stderr, "wordcapture-ocrd: --listen must be ADDR:PORT, not \"%s\"\n", listen.c_str());
        return 2;
    }
    options.host = address->first;
    options.port = address->second;
    if (options.keysFile.empty())
        options.keysFile = defaultKeysFile();
    // hardware_concurrency may report 0, hence the floor of 1.
    if (options.workers == 0)
        options.workers = std::max(1u, std::thread::hardware_concurrency());
    return options;
}

} // namespace ocrd
