/*
 * Builds the process settings from an optional JSON file and the environment, checks them, and
 * publishes one immutable copy to all threads. load reads the file's members into a default
 * Settings and lets any environment variable that is set override them. It then runs validate,
 * which checks the host with splitHost and the name, IPv6 and port checks, and checks both keys
 * with isValidAccessKey. install swaps the shared pointer that current hands out, so a reader
 * keeps its snapshot even if another install follows.
 */
#include "kit/Settings.h"

#include "kit/FileManager.h"
#include "kit/JSONSerialization.h"
#include "kit/Log.h"

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace kit {
namespace {

std::shared_ptr<const Settings>& installedSettings()
{
    // Until install runs, current returns a default Settings: empty host and keys and the default
    // system version.
    static std::shared_ptr<const Settings> settings = std::make_shared<const Settings>();
    return settings;
}

bool isHostLabelChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool isValidHostName(std::string_view name)
{
    if (name.empty() || name.size() > 253)
        return false;
    size_t start = 0;
    // Walks the dot-separated labels. "a..b" or a trailing dot yields an empty label and fails, as
    // does any label that starts or ends with '-'. "api.example-1.com" passes as three labels.
    while (start <= name.size()) {
        size_t dot = name.find('.', start);
        std::string_view label = name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!isHostLabelChar(c))
                return false;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return true;
}

bool isValidIPv6(std::string_view text)
{
    if (text.empty() || text.size() > 45)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
            return false;
    return text.find(':') != std::string_view::npos;
}

bool isValidPort(std::string_view text)
{
    // At most five digits, so the value stays below 100000 and cannot overflow; "0" and "65536"
    // fail the range check.
    if (text.empty() || text.size() > 5)
        return false;
    long port = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        port = port * 10 + (c - '0');
    }
    return port >= 1 && port <= 65535;
}

// Splits "name:port" or "[v6]:port" into the name part and the port text.
std::pair<std::string_view, std::optional<std::string_view>> splitHost(std::string_view host)
{
    // For a bracketed name the brackets stay, and whatever follows ']' is the port text, without a
    // leading ':'. "[::1]:80" gives "[::1]" and "80".
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        if (close == std::string_view::npos)
            return {host, std::nullopt};
        std::string_view rest = host.substr(close + 1);
        if (rest.empty())
            return {host.substr(0, close + 1), std::nullopt};
        return {host.substr(0, close + 1), rest.front() == ':' ? rest.substr(1) : rest};
    }
    // Otherwise the last colon splits off the port: "example.com:8080" gives "example.com" and
    // "8080". Text without a colon has no port.
    size_t colon = host.rfind(':');
    if (colon == std::string_view::npos)
        return {host, std::nullopt};
    return {host.substr(0, colon), host.substr(colon + 1)};
}

void applyEnvironment(Settings& settings)
{
    // This runs after the file is read, so any variable that is set wins. That holds even for an
    // empty variable, and validate then reports the host or key as not set.
    if (const char* v = std::getenv("WORDCAPTURE_HOST"))
        settings.host = v;
    if (const char* v = std::getenv("WORDCAPTURE_ACCESS_KEY_ID"))
        settings.accessKeyId = v;
    if (const char* v = std::getenv("WORDCAPTURE_SECRET_ACCESS_KEY"))
        settings.secretAccessKey = v;
    if (const char* v = std::getenv("WORDCAPTURE_SYSTEM_VERSION"))
        settings.systemVersion = v;
}

} // namespace

bool isValidAccessKey(const std::string& text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool isValidServiceHost(const std::string& text)
{
    auto [name, port] = splitHost(text);
    // A port part that is present must be 1-65535; "host:" yields an empty port text and fails.
    if (port && !isValidPort(*port))
        return false;
    if (!name.empty() && name.front() == '[')
        return name.size() > 2 && name.back() == ']' && isValidIPv6(name.substr(1, name.size() - 2));
    return isValidHostName(name);
}

std::string hostWithoutPort(std::string_view host)
{
    std::string_view name = splitHost(host).first;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    return std::string(name);
}

std::string Settings::hostName() const
{
    return hostWithoutPort(host);
}

std::string Settings::defaultPath()
{
    return FileManager::configDirectory() + "/settings.json";
}

std::optional<SettingsError> Settings::validate() const
{
    // The checks run in a fixed order, so settings missing every value report only the host.
    if (host.empty())
        return SettingsError {"host", "the service host is not set"};
    if (!isValidServiceHost(host))
        return SettingsError {"host", "the service host \"" + host + "\" is not a host name or address with an optional port"};
    if (accessKeyId.empty())
        return SettingsError {"access_key_id", "the access key ID is not set"};
    if (!isValidAccessKey(accessKeyId))
        return SettingsError {"access_key_id", "the access key ID must be 32 lowercase hexadecimal characters"};
    if (secretAccessKey.empty())
        return SettingsError {"secret_access_key", "the secret access key is not set"};
    if (!isValidAccessKey(secretAccessKey))
        return SettingsError {"secret_access_key", "the secret access key must be 32 lowercase hexadecimal characters"};
    return std::nullopt;
}

std::variant<Settings, SettingsError> Settings::load(const std::string& path)
{
    Settings settings;
    struct stat info {};
    // If stat fails, for example because there is no file, that is not an error; the values then
    // come from the environment alone.
    if (::stat(path.c_str(), &info) == 0) {
        // Any group or other permission bit counts: mode 0644 & 077 is 044 and warns, while 0600
        // does not.
        if ((info.st_mode & 077) != 0)
            log("warning: " + path + " can be read by other users; chmod 600 it");
        auto content = FileManager::contentsAtPath(path);
        auto json = content ? JSONSerialization::JSONObjectWithData(*content) : std::nullopt;
        // An unreadable file, broken JSON and a top-level array all give this one error.
        if (!json || !json->is_object())
            return SettingsError {"settings file", path + " is not a JSON object"};
        const std::pair<const char*, std::string*> members[] = {
            {"host", &settings.host},
            {"access_key_id", &settings.accessKeyId},
            {"secret_access_key", &settings.secretAccessKey},
            {"system_version", &settings.systemVersion},
        };
        // Members not in this table are ignored; a listed member that is absent keeps its default.
        for (auto [name, field] : members) {
            auto it = json->find(name);
            if (it == json->end())
                continue;
            // The message names the member and the path but never shows the value, which may be a
            // secret.
            if (!it->is_string())
                return SettingsError {name, std::string("\"") + name + "\" in " + path + " must be a string"};
            *field = it->get<std::string>();
        }
    }
    applyEnvironment(settings);
    if (auto error = settings.validate())
        return *error;
    return settings;
}

void Settings::install(Settings settings)
{
    // atomic_store on the shared pointer lets current run at the same time from any thread;
    // readers that hold the old copy keep it alive.
    std::atomic_store(&installedSettings(), std::make_shared<const Settings>(std::move(settings)));
}

std::shared_ptr<const Settings> Settings::current()
{
    return std::atomic_load(&installedSettings());
}

} // namespace kit
