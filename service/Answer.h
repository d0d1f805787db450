#pragma once

#include "service/ServiceError.h"

#include <string>

namespace ocrd {

// What the service answers to one request.
struct Answer {
    int status = 200;
    std::string body;    // JSON
    std::string summary; // for the log: the line count or the error message

    // The JSON error object for the failure.
    static Answer of(const ServiceError& error);
};

} // namespace ocrd
