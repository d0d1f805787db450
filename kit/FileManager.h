#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Files and folders, thin over POSIX.
struct FileManager {
    // The user's documents folder for this application:
    // $XDG_DATA_HOME/wordcapture/Documents, or ~/.local/share/wordcapture/Documents.
    // Looked up afresh on every call; never created here.
    static std::string documentsDirectory();

    // The application's settings folder: $XDG_CONFIG_HOME/wordcapture, or ~/.config/wordcapture.
    static std::string configDirectory();

    // Creates the folder and any missing parents (mode 0700 for new ones).
    static bool createDirectories(const std::string& path);

    // The whole content of a regular file, or nullopt when it is missing or unreadable.
    static std::optional<std::string> contentsAtPath(const std::string& path);

    // Entry names of a folder, one level, in the order the file system returns
    // them ("." and ".." left out); nullopt when the folder cannot be listed.
    static std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path);
};

} // namespace kit
