/*
 * Runs a program as a child process and collects what it writes to standard output and standard
 * error until both pipes reach end of file or a time limit passes, then reaps the child and
 * reports its exit status. runProgram builds the whole argument and environment arrays before
 * forking, then polls the two pipes and hands each ready one to drain. builtProgram joins the
 * build-time WC_BINARY_DIR with a relative path.
 */
#include "tests/support/Subprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {
namespace {

// Does one read of at most 8192 bytes per ready event, so it never waits for more data; end of
// file or any error other than EINTR or EAGAIN marks the pipe closed.
void drain(int fd, std::string& into, bool& open)
{
    char buffer[8192];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
        into.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        open = false;
}

} // namespace

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, std::chrono::seconds timeLimit)
{
    // Everything the child needs is made before the fork: between fork and
    // exec a child of a threaded process may only call async-signal-safe
    // functions, and setenv or malloc are not.
    std::vector<std::string> variables;
    // Keeps each inherited variable whose name, the text before the first '=', is not overridden.
    // For example, an entry {"HOME", ""} drops the inherited HOME, and the loop below adds nothing
    // back for it because its value is empty.
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (!environment.count(std::string(text.substr(0, text.find('=')))))
            variables.emplace_back(text);
    }
    for (const auto& [name, value] : environment)
        if (!value.empty())
            variables.push_back(name + "=" + value);
    // envp and argv hold pointers into variables, program and arguments, so those strings must
    // stay unchanged until execve has run.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int outPipe[2], errPipe[2];
    // O_CLOEXEC keeps the pipe ends out of the executed program; the copies dup2 makes onto
    // descriptors 1 and 2 do not carry the flag, so they stay open.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    ProcessResult result;
    bool outOpen = true, errOpen = true;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    while (outOpen || errOpen) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        // poll ignores a negative descriptor, so a pipe that has reached end of file stops being
        // watched.
        pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0}, {errOpen ? errPipe[0] : -1, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            drain(outPipe[0], result.out, outOpen);
        if (fds[1].revents)
            drain(errPipe[0], result.err, errOpen);
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    // Retries waitpid when a signal interrupts it; a child ended by SIGKILL has WIFEXITED false
    // and reports -1.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string builtProgram(const std::string& relativePath)
{
    return std::string(WC_BINARY_DIR) + "/" + relativePath;
}

} // namespace testing_support
