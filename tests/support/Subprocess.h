#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// What a finished program left behind.
struct ProcessResult {
    int exitStatus = -1; // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs a program to its end with extra environment variables (an empty value
// removes the variable) and returns its exit status and output. The program
// is killed when it runs longer than the time limit.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {},
                         std::chrono::seconds timeLimit = std::chrono::seconds(120));

// The path of a program built by this project, e.g. "app/wordcapture".
std::string builtProgram(const std::string& relativePath);

} // namespace testing_support
