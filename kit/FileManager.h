#pragma once

#include "kit/Error.h"

#include <functional>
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

    // Reads every regular file of a folder whose name `wanted` accepts, in the
    // order the file system lists them, into one reused buffer: `body` gets
    // each name with its content (valid during the call only, followed by at
    // least `spare` readable bytes), `failed` each name that could not be
    // read. Files are opened relative to the open folder, which spares a path
    // lookup per file. Returns false when the folder cannot be listed.
    static bool readFilesInDirectory(const std::string& directory,
                                     const std::function<bool(std::string_view name)>& wanted,
                                     const std::function<void(std::string_view name, std::string_view content)>& body,
                                     const std::function<void(std::string_view name)>& failed, size_t spare = 0);

    // Entry names of a folder, one level, in the order the file system returns
    // them ("." and ".." left out); nullopt when the folder cannot be listed.
    static std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path);

    // Creating a file that readers never see half-written and that never
    // replaces an existing file. The bytes go to a hidden temporary file in the
    // same folder ("." + hint + ".XXXXXX.tmp", mode 0600) and are flushed to
    // disk; only then does the file take the first free name among
    // nameForAttempt(0), nameForAttempt(1), ... (at most maxNameAttempts).
    // The folder itself is flushed afterwards so that the new name survives a
    // crash. On every path the temporary file is gone when this returns, and on
    // failure nothing of the attempt is left. Safe to call from many threads
    // and processes on one folder at once.
    struct CreatedFile {
        std::string path;           // the final path; empty on failure
        std::optional<Error> error; // set on failure
    };
    static constexpr unsigned maxNameAttempts = 10000;
    static CreatedFile createFileWithoutReplacing(const std::string& directory, std::string_view data,
                                                  const std::function<std::string(unsigned attempt)>& nameForAttempt,
                                                  std::string_view hint);

    // Gives the file at `from` the name `to` (same file system) unless
    // something already has that name; an existing entry is never replaced.
    // Uses renameat2(RENAME_NOREPLACE), and link(2) + unlink(2) where the file
    // system lacks it.
    enum class MoveOutcome { Moved, DestinationExists, Failed };
    static MoveOutcome moveItemWithoutReplacing(const std::string& from, const std::string& to, Error* error = nullptr);
};

} // namespace kit
