#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kit {

// A setting that is missing or malformed. The message names the setting and
// never repeats a secret value.
struct SettingsError {
    std::string setting;
    std::string message;
};

// The service host and the access key pair. Read from
// $XDG_CONFIG_HOME/wordcapture/settings.json (members "host",
// "access_key_id", "secret_access_key"); the environment variables
// WORDCAPTURE_HOST, WORDCAPTURE_ACCESS_KEY_ID and WORDCAPTURE_SECRET_ACCESS_KEY
// take precedence. Read-only once installed.
//
// Also the system version text that the user interface reports (member
// "system_version", variable WORDCAPTURE_SYSTEM_VERSION). Any text is
// accepted, as a device may report any text; it only chooses between the
// current and the legacy dialogs.
struct Settings {
    std::string host;            // host name or address, with an optional ":port"
    std::string accessKeyId;     // 32 lowercase hexadecimal characters
    std::string secretAccessKey; // 32 lowercase hexadecimal characters
    std::string systemVersion = defaultSystemVersion;

    static constexpr const char* defaultSystemVersion = "17.0";

    // The host without its port (and without the brackets of an IPv6 address).
    std::string hostName() const;

    static std::string defaultPath();

    // Reads the file (if it exists) and the environment, and validates.
    // A settings file readable by others gives a warning in the log.
    static std::variant<Settings, SettingsError> load(const std::string& path = defaultPath());

    // Checks every value; the first fault found is returned.
    std::optional<SettingsError> validate() const;

    // The process-wide settings. install() is called once at start, before
    // any request is made; current() then answers from any thread.
    static void install(Settings settings);
    static std::shared_ptr<const Settings> current();
};

bool isValidAccessKey(const std::string& text);
bool isValidServiceHost(const std::string& text);

// A host setting without its port and without the brackets of an IPv6
// address: "example.com:8080" -> "example.com", "[::1]:80" -> "::1".
std::string hostWithoutPort(std::string_view host);

} // namespace kit
