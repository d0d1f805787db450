#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace ocrd {

// The command line of wordcapture-ocrd.
struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 8290;
    std::string keysFile;           // empty: the default path
    std::string languages = "chi_sim+eng";
    std::string tessdata;           // empty: the engine's default
    int pageSegmentation = 4;       // a single column of text of varying sizes
    unsigned workers = 0;           // 0: one per processor
    unsigned queue = 4;
    std::uint64_t maxBodyBytes = 32u << 20;
    std::uint64_t maxPixels = 50'000'000;

    // $XDG_CONFIG_HOME/wordcapture/ocrd-keys.json
    static std::string defaultKeysFile();

    // Splits "ADDR:PORT" ("[v6]:PORT" for IPv6) into host and port.
    static std::optional<std::pair<std::string, int>> parseListenAddress(const std::string& text);

    // The options, or the exit status after --help (0) or a usage error (2),
    // with the text printed.
    static std::variant<ServiceOptions, int> parse(int argc, char** argv);
};

} // namespace ocrd
