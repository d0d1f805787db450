#pragma once

#include <string>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with its
// content when the object goes.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return m_path; }
    // Writes a file under the folder and returns its full path.
    std::string write(const std::string& name, const std::string& content, unsigned mode = 0600) const;

private:
    std::string m_path;
};

// Points XDG_DATA_HOME and XDG_CONFIG_HOME into a temporary folder for the
// life of the object and creates the documents folder; restores both after.
class ScopedUserDirectories {
public:
    ScopedUserDirectories();
    ~ScopedUserDirectories();
    ScopedUserDirectories(const ScopedUserDirectories&) = delete;
    ScopedUserDirectories& operator=(const ScopedUserDirectories&) = delete;

    const std::string& root() const { return m_root.path(); }
    std::string documents() const;

private:
    TempDirectory m_root;
    std::string m_savedData;
    std::string m_savedConfig;
    bool m_hadData;
    bool m_hadConfig;
};

} // namespace testing_support
