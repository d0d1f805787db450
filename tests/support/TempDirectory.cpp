/*
 * Gives tests a private folder and private user directories. TempDirectory makes a uniquely named
 * folder with mkdtemp and deletes it with its content when destroyed. ScopedUserDirectories owns a
 * TempDirectory as its root, points XDG_DATA_HOME and XDG_CONFIG_HOME into it, lets
 * kit::FileManager create the documents and config folders there, and puts both variables back
 * when it goes. The root is built before the constructor body needs its path and destroyed only
 * after the variables are restored.
 */
#include "tests/support/TempDirectory.h"

#include "kit/FileManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace testing_support {

TempDirectory::TempDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "wordcapture-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so the path is read back from
    // pattern afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDirectory::~TempDirectory()
{
    // Every filesystem call here uses the error_code form, so the destructor never throws.
    std::error_code ignored;
    // Give back write access first, in case a test took it away.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored))
            ::chmod(it->path().c_str(), 0700);
    ::chmod(m_path.c_str(), 0700);
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDirectory::write(const std::string& name, const std::string& content, unsigned mode) const
{
    std::string path = m_path + "/" + name;
    // A name such as "sub/file.txt" creates its subfolders first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
    return path;
}

ScopedUserDirectories::ScopedUserDirectories()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Set-ness is kept apart from the value, so an unset variable is unset again rather than set
    // to an empty string.
    m_hadData = data != nullptr;
    m_hadConfig = config != nullptr;
    m_savedData = data ? data : "";
    m_savedConfig = config ? config : "";
    ::setenv("XDG_DATA_HOME", (m_root.path() + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (m_root.path() + "/config").c_str(), 1);
    // Both folders are derived from the variables just set, so these calls must follow the setenv
    // calls.
    kit::FileManager::createDirectories(documents());
    kit::FileManager::createDirectories(kit::FileManager::configDirectory());
}

ScopedUserDirectories::~ScopedUserDirectories()
{
    if (m_hadData)
        ::setenv("XDG_DATA_HOME", m_savedData.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    if (m_hadConfig)
        ::setenv("XDG_CONFIG_HOME", m_savedConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

std::string ScopedUserDirectories::documents() const
{
    return kit::FileManager::documentsDirectory();
}

} // namespace testing_support
