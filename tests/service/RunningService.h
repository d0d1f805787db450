#pragma once

// wordcapture-ocrd as a child process on a loopback port the system picks,
// with a keys file of its own holding the tests' key pair.

#include "kit/FileManager.h"
#include "tests/service/ChildProcess.h"
#include "tests/service/RequestSigning.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempDirectory.h"

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace service_testing {

inline const std::string ocrdProgram = testing_support::builtProgram("service/wordcapture-ocrd");

// A service process with a keys file of its own, on a port the system picks.
class RunningService {
public:
    // extraArguments go to the program after the listen, keys and workers flags.
    explicit RunningService(int workers = 2, std::vector<std::string> extraArguments = {})
        : m_workers(workers)
        , m_extraArguments(std::move(extraArguments))
        , m_keysFile(m_folder.write("ocrd-keys.json", keysFileText({{testAccessKeyId, testSecretAccessKey}}), 0600))
        , m_logFile(m_folder.path() + "/ocrd.log")
    {
        start("127.0.0.1:0");
    }

    // Kills the service at once, as a crash would.
    void kill() { m_process.reset(); }

    // Stops the service where it stands (SIGSTOP): connections still reach
    // its queue, and nothing is answered until it is killed.
    void suspend() { ::kill(m_process->pid(), SIGSTOP); }

    // Starts the service again on the address it had.
    void restart()
    {
        m_process.reset();
        start(m_address);
    }

    const std::string& address() const { return m_address; }
    int port() const { return std::stoi(m_address.substr(m_address.rfind(':') + 1)); }
    ChildProcess& process() { return *m_process; }
    std::string log() const { return kit::FileManager::contentsAtPath(m_logFile).value_or(""); }
    const std::string& folder() const { return m_folder.path(); }

private:
    void start(const std::string& listen)
    {
        std::vector<std::string> arguments {"--listen", listen, "--keys", m_keysFile, "--workers",
                                            std::to_string(m_workers)};
        arguments.insert(arguments.end(), m_extraArguments.begin(), m_extraArguments.end());
        m_process = std::make_unique<ChildProcess>(ocrdProgram, arguments, m_logFile);
        if (auto line = m_process->readLine(std::chrono::seconds(60)))
            m_address = *line;
    }

    testing_support::TempDirectory m_folder;
    int m_workers;
    std::vector<std::string> m_extraArguments;
    std::string m_keysFile;
    std::string m_logFile;
    std::unique_ptr<ChildProcess> m_process;
    std::string m_address;
};

} // namespace service_testing
