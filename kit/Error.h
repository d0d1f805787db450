#pragma once

#include <string>

namespace kit {

// An error value as it crosses the kit boundary: which layer reported it, its
// code within that layer, and a readable description.
struct Error {
    std::string domain;
    long code = 0;
    std::string description;

    // "Error Domain=<domain> Code=<code> "<description>"", the form used in log lines.
    std::string describe() const;
};

} // namespace kit
