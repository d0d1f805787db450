/*
 * Wraps POSIX calls for the application's folders and files. Folder paths follow the XDG
 * variables, with defaults under the home folder. Reads loop over read(2), retrying on EINTR and
 * growing the buffer when a file turns out longer than fstat said. New files are written to a
 * temporary file and flushed, then given their final name by a rename or link that never replaces,
 * and then the folder is flushed. POSIX failures become Error values in NSPOSIXErrorDomain
 * carrying errno and the failed step.
 */
#include "kit/FileManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {
namespace {

std::string homeDirectory()
{
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the root folder.
    return home && *home ? home : "/";
}

std::string xdgDirectory(const char* variable, const char* fallbackUnderHome)
{
    const char* value = std::getenv(variable);
    // The XDG rules ignore relative paths.
    if (value && value[0] == '/')
        return value;
    return homeDirectory() + fallbackUnderHome;
}

Error posixError(int code, std::string_view what, const std::string& path)
{
    // strerrordesc_np gives the description of the code independently of the locale, or null for
    // an unknown code.
    const char* reason = ::strerrordesc_np(code);
    std::string description(what);
    description += " ";
    description += path;
    description += ": ";
    description += reason ? reason : "unknown error";
    return Error {"NSPOSIXErrorDomain", code, std::move(description)};
}

// Writes can be partial, so each one continues where the last stopped. On failure, errno still
// holds the write's error for the caller.
bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A temporary name must stay one short path component whatever the hint holds.
std::string temporaryNameStem(std::string_view hint)
{
    constexpr size_t maxHint = 64;
    // A hint of 70 ASCII letters keeps its first 64. When the cut ends inside or just after
    // non-ASCII text, that whole trailing multi-byte sequence is dropped.
    std::string stem(hint.substr(0, maxHint));
    if (hint.size() > maxHint) {
        // Do not leave half a UTF-8 sequence at the end.
        while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80)
            stem.pop_back();
        if (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0x80))
            stem.pop_back();
    }
    // A slash would turn the name into a subfolder path, and a NUL would end the C string early.
    for (char& c : stem)
        if (c == '/' || c == '\0')
            c = '_';
    return stem;
}

// Reads a whole regular file into a reused buffer, leaving `spare` bytes
// after the content; the length, or nullopt for anything but a regular file
// or on a read error.
std::optional<size_t> readOpenFile(int fd, std::vector<char>& buffer, size_t spare)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Room for one byte more than the size: a read that stops short after
    // the whole size has arrived shows the end without a second read.
    size_t size = static_cast<size_t>(info.st_size);
    // For a 100-byte file with spare 8, the buffer holds 109 bytes and the first read may take
    // 101; receiving 100 ends the loop at once. The spare bytes are never read into, so in a
    // reused buffer they hold whatever an earlier file left there.
    size_t wanted = size + 1 + spare;
    if (buffer.size() < wanted)
        buffer.resize(wanted);
    size_t filled = 0;
    for (;;) {
        size_t room = buffer.size() - spare - filled;
        ssize_t n = ::read(fd, buffer.data() + filled, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        filled += static_cast<size_t>(n);
        // A zero read is the end. A short read once the expected size has arrived is also taken as
        // the end.
        if (n == 0 || (filled >= size && static_cast<size_t>(n) < room))
            return filled;
        if (static_cast<size_t>(n) == room)
            buffer.resize(buffer.size() * 2); // the file grew since fstat
    }
}

void syncDirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    // For "a/b" the folder is "a", for "/x" it is "/", and for a bare name it is the current
    // folder.
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Some file systems refuse to sync a folder; the file itself is safe then too.
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string FileManager::documentsDirectory()
{
    return xdgDirectory("XDG_DATA_HOME", "/.local/share") + "/wordcapture/Documents";
}

std::string FileManager::configDirectory()
{
    return xdgDirectory("XDG_CONFIG_HOME", "/.config") + "/wordcapture";
}

bool FileManager::createDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    // The search starts at index 1 so that an absolute path never tries an empty prefix: "/a/b"
    // creates "/a", then "/a/b".
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        // EEXIST is accepted even when the existing entry is a file, which is why the final stat
        // checks for a folder.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> FileManager::contentsAtPath(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Closes the descriptor on every return below.
    std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string content;
    content.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    for (;;) {
        // The string starts at fstat's size and grows by 4096 whenever it is full, and only a zero
        // read ends the loop. An empty file therefore costs one resize and one read.
        if (filled == content.size())
            content.resize(content.size() + 4096); // the file grew since fstat
        ssize_t n = ::read(fd, content.data() + filled, content.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    // Trims the growth margin, or the tail of a file that shrank since fstat.
    content.resize(filled);
    return content;
}

bool FileManager::readFilesInDirectory(const std::string& directory,
                                       const std::function<bool(std::string_view name)>& wanted,
                                       const std::function<void(std::string_view name, std::string_view content)>& body,
                                       const std::function<void(std::string_view name)>& failed, size_t spare)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
    if (!dir)
        return false;
    std::vector<char> buffer;
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !wanted(name))
            continue;
        // A file that cannot be opened, or that is not a regular file, is passed to failed rather
        // than skipped.
        int fd = ::openat(::dirfd(dir.get()), entry->d_name, O_RDONLY | O_CLOEXEC);
        std::optional<size_t> length;
        if (fd >= 0) {
            length = readOpenFile(fd, buffer, spare);
            ::close(fd);
        }
        if (length)
            body(name, std::string_view(buffer.data(), *length));
        else
            failed(name);
    }
    return true;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectoryAtPath(const std::string& path)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        names.emplace_back(name);
    }
    return names;
}

FileManager::MoveOutcome FileManager::moveItemWithoutReplacing(const std::string& from, const std::string& to, Error* error)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return MoveOutcome::Moved;
    int code = errno;
    if (code == EEXIST)
        return MoveOutcome::DestinationExists;
    // Network and some user-space file systems lack RENAME_NOREPLACE but
    // create hard links without replacing.
    if (code == EINVAL || code == ENOSYS || code == ENOTSUP || code == EOPNOTSUPP) {
        // link(2) refuses an existing name just as renameat2 does. The old name is removed only
        // once the new one exists, and that unlink's result is not checked.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return MoveOutcome::Moved;
        }
        code = errno;
        if (code == EEXIST)
            return MoveOutcome::DestinationExists;
    }
    if (error)
        *error = posixError(code, "cannot move to", to);
    return MoveOutcome::Failed;
}

FileManager::CreatedFile FileManager::createFileWithoutReplacing(const std::string& directory, std::string_view data,
                                                                 const std::function<std::string(unsigned attempt)>& nameForAttempt,
                                                                 std::string_view hint)
{
    static constexpr std::string_view suffix = ".tmp";
    std::string temporary = directory + "/." + temporaryNameStem(hint) + ".XXXXXX" + std::string(suffix);
    // mkostemps fills the six Xs in place, leaves the 4-character ".tmp" suffix, and opens the
    // file exclusively.
    int fd = ::mkostemps(temporary.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return {{}, posixError(errno, "cannot create a temporary file in", directory)};

    std::optional<Error> failure;
    if (!writeAll(fd, data))
        failure = posixError(errno, "cannot write", temporary);
    else if (::fsync(fd) != 0)
        failure = posixError(errno, "cannot flush", temporary);
    // A close error counts only when nothing failed earlier, so the first failure is the one
    // reported.
    if (::close(fd) != 0 && !failure)
        failure = posixError(errno, "cannot close", temporary);
    if (failure) {
        ::unlink(temporary.c_str());
        return {{}, std::move(failure)};
    }

    for (unsigned attempt = 0; attempt < maxNameAttempts; ++attempt) {
        std::string path = directory + "/" + nameForAttempt(attempt);
        // Fresh on each attempt; only a Failed outcome's error is returned.
        Error error;
        switch (moveItemWithoutReplacing(temporary, path, &error)) {
        case MoveOutcome::Moved:
            syncDirectoryOf(path);
            return {std::move(path), std::nullopt};
        case MoveOutcome::DestinationExists:
            // A taken name moves on to the next: when attempt 0's name exists, attempt 1's is
            // tried.
            continue;
        case MoveOutcome::Failed:
            ::unlink(temporary.c_str());
            return {{}, std::move(error)};
        }
    }
    ::unlink(temporary.c_str());
    // When every name was taken, the error names attempt 0's path, so nameForAttempt is called
    // once more.
    return {{}, posixError(EEXIST, "no free name for", directory + "/" + nameForAttempt(0))};
}

} // namespace kit
